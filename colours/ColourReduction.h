#pragma once

#include "colours/PaletteChoice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pix {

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
// colours keeps every colour as it is.
TReducedColours ReduceColours(const std::vector<TWeightedColour>& colours, int count,
                              const std::vector<TNamedColour>& palette);

} // namespace pix
