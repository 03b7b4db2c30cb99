#pragma once

#include "colours/PaletteChoice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pix {

// The most colours a picture is reduced to: more than a workbook holds,
// as many as a palette file may have.
inline constexpr int kMostChosenColours = 65536;

// A colour with its name, where a palette file gives one.
struct TNamedColour {
    int32_t colour;
    std::string name;
};

// What a picture's colours become: the colours it is reduced to and, for
// each of its distinct colours, which of them it takes.
struct TReducedColours {
    std::vector<TNamedColour> colours;
    std::vector<int> entryOf; // in the order of the picture's colours
};

// Reduces a picture's distinct colours (ascending by value, with their
// pixel counts) to at most count colours (0: no limit) or to the palette
// (empty: none), or to the best count colours of the palette when both are
// given. Every colour takes the CIEDE2000-nearest reduced colour, ties to
// the one that comes first. Without a palette, a picture of at most count
// colours keeps every colour as it is. Nothing when cancelled.
std::optional<TReducedColours> ReduceColours(const std::vector<TWeightedColour>& colours, int count,
                                             const std::vector<TNamedColour>& palette,
                                             const TExportProgress& progress = {});

// The numbering of a reduced picture by the same rule as any picture's:
// the reduced colours that its pixels take, ascending by value, numbered
// from 1.
struct TReducedNumbering {
    std::vector<int32_t> numberOf;     // the reduced number of each of the picture's own, at index number - 1
    std::vector<TNamedColour> colours; // the colour of each reduced number, at index number - 1
    std::vector<int64_t> pixels;       // the pixels of each reduced number, at index number - 1
};

// The numbering of the reduction of a picture whose own numbers 1, 2, ...
// have pixelsOfNumber[0], [1], ... pixels: its colours in that order.
// Colours no pixel takes get no number; of reduced colours of one value,
// the first gives the name.
TReducedNumbering NumberReducedColours(const TReducedColours& reduced, const std::vector<int64_t>& pixelsOfNumber);

} // namespace pix
