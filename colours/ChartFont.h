#pragma once

#include <cstdint>
#include <span>

namespace pix {

// The chart's font file, carried inside the program: DejaVu Sans cut to
// code page 1251 (colours/font/, made by tools/make_chart_font.sh).
std::span<const uint8_t> ChartFontFile();

} // namespace pix
