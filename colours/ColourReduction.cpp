#include "colours/ColourReduction.h"

#include "colours/NearestColour.h"

#include <numeric>

namespace pix {

namespace {

std::vector<TLab> LabsOf(const std::vector<TNamedColour>& entries)
{
    std::vector<TLab> labs;
    labs.reserve(entries.size());
    for (const TNamedColour& entry : entries)
        labs.push_back(LabOfColour(entry.colour));
    return labs;
}

std::vector<int> NearestByCiede2000(const std::vector<TWeightedColour>& colours, const std::vector<TLab>& entries)
{
    std::vector<int32_t> values;
    values.reserve(colours.size());
    for (const TWeightedColour& colour : colours)
        values.push_back(colour.colour);
    return TNearestColour(entries).NearestOfColours(values);
}

TReducedColours ToPalette(const std::vector<TWeightedColour>& colours, int count,
                          const std::vector<TNamedColour>& palette)
{
    TReducedColours reduced;
    if (count > 0 && static_cast<int>(palette.size()) > count) {
        for (const int entry : ChoosePaletteEntries(colours, LabsOf(palette), count))
            reduced.colours.push_back(palette[static_cast<std::size_t>(entry)]);
    } else {
        reduced.colours = palette;
    }
    reduced.entryOf = NearestByCiede2000(colours, LabsOf(reduced.colours));
    return reduced;
}

} // namespace

TReducedColours ReduceColours(const std::vector<TWeightedColour>& colours, int count,
                              const std::vector<TNamedColour>& palette)
{
    if (!palette.empty())
        return ToPalette(colours, count, palette);
    TReducedColours reduced;
    if (count <= 0 || static_cast<int>(colours.size()) <= count) {
        for (const TWeightedColour& colour : colours)
            reduced.colours.push_back({colour.colour, {}});
        reduced.entryOf.resize(colours.size());
        std::iota(reduced.entryOf.begin(), reduced.entryOf.end(), 0);
        return reduced;
    }
    for (const int32_t colour : ChooseColours(colours, count))
        reduced.colours.push_back({colour, {}});
    reduced.entryOf = NearestByCiede2000(colours, LabsOf(reduced.colours));
    return reduced;
}

} // namespace pix
