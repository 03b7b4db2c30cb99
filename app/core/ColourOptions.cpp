#include "app/core/ColourOptions.h"

#include "app/core/Messages.h"

namespace pix {

namespace {

// The counts a pattern is made with: as many as a large palette of threads
// down to a few of beads or paints.
const TColourOption kOptions[] = {
    {kAllColours, 0, false}, {"256", 256, false}, {"64", 64, false}, {"32", 32, false},
    {"16", 16, false},       {"8", 8, false},     {kPaletteFromFile, 0, true},
};

} // namespace

std::span<const TColourOption> ColourOptions()
{
    return kOptions;
}

const TColourOption& ColourOptionAt(std::size_t place)
{
    return place < std::size(kOptions) ? kOptions[place] : kOptions[0];
}

} // namespace pix
