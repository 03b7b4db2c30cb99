#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace pix {

// The colour of a number written on a cell filled with a colour: one rule
// for every kind of table that fills its cells.
enum class TDigitColour { Black, White };

// White or black, whichever contrasts more with the colour value: the
// higher ratio of relative luminance.
inline TDigitColour DigitColourOn(int32_t colourValue)
{
    // The linear light of each sRGB channel value.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int channel = 0; channel < 256; ++channel) {
            const double c = channel / 255.0;
            table[static_cast<std::size_t>(channel)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    const auto value = static_cast<uint32_t>(colourValue);
    const double luminance = 0.2126 * linear[value & 0xFF] + 0.7152 * linear[value >> 8 & 0xFF]
        + 0.0722 * linear[value >> 16 & 0xFF];
    // Contrast ratios are (lighter + 0.05) / (darker + 0.05): white's
    // 1.05 / (L + 0.05) beats black's (L + 0.05) / 0.05 below this square.
    return (luminance + 0.05) * (luminance + 0.05) < 1.05 * 0.05 ? TDigitColour::White : TDigitColour::Black;
}

} // namespace pix
