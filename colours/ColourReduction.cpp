// The reduction, per distinct colour:
//   the picture's colours with their pixel counts
//   --choice (PaletteChoice: N colours, or the best N of a palette)--> the reduced colours
//   --the nearest of them by CIEDE2000 (NearestColour)--> the one each colour takes

#include "colours/ColourReduction.h"

#include "colours/NearestColour.h"

#include <algorithm>
#include <numeric>

namespace pix {

namespace {

// The CIELAB values of colours, in their order.
template <class TColours>
std::vector<TLab> LabsOf(const std::vector<TColours>& colours)
{
    std::vector<TLab> labs;
    labs.reserve(colours.size());
    for (const TColours& colour : colours)
        labs.push_back(LabOfColour(colour.colour));
    return labs;
}

// Each picture colour's index into entries, found from its value and its CIELAB value against the
// entries' CIELAB values.
std::optional<std::vector<int>> NearestByCiede2000(const std::vector<TWeightedColour>& colours,
                                                   std::span<const TLab> labs,
                                                   const std::vector<TNamedColour>& entries,
                                                   const TExportProgress& progress)
{
    std::vector<int32_t> values;
    values.reserve(colours.size());
    for (const TWeightedColour& colour : colours)
        values.push_back(colour.colour);
    return TNearestColour(LabsOf(entries)).NearestOfColours(values, labs, progress);
}

// The reduced colours, or nothing when cancelled.
std::optional<std::vector<TNamedColour>> Choose(const std::vector<TWeightedColour>& colours,
                                                std::span<const TLab> labs, int count,
                                                const std::vector<TNamedColour>& palette,
                                                const TExportProgress& progress)
{
    std::vector<TNamedColour> chosen;
    if (!palette.empty()) {
        // Entries are indices into the palette, so the chosen colours keep their palette names.
        const auto entries = ChoosePaletteEntries(colours, labs, LabsOf(palette), count, progress);
        if (!entries)
            return std::nullopt;
        for (const int entry : *entries)
            chosen.push_back(palette[static_cast<std::size_t>(entry)]);
        return chosen;
    }
    // Without a palette, the chosen values carry no names.
    const auto values = ChooseColours(colours, labs, count, progress);
    if (!values)
        return std::nullopt;
    for (const int32_t colour : *values)
        chosen.push_back({colour, {}});
    return chosen;
}

} // namespace

std::optional<TReducedColours> ReduceColours(const std::vector<TWeightedColour>& colours, int count,
                                             const std::vector<TNamedColour>& palette,
                                             const TExportProgress& progress)
{
    TReducedColours reduced;
    // Without a palette, a count of 0 or a picture of no more colours than count keeps each colour
    // as its own entry, with no CIELAB work: 5 colours with count 8 give entryOf 0, 1, 2, 3, 4.
    if (palette.empty() && (count <= 0 || static_cast<int>(colours.size()) <= count)) {
        for (const TWeightedColour& colour : colours)
            reduced.colours.push_back({colour.colour, {}});
        reduced.entryOf.resize(colours.size());
        std::iota(reduced.entryOf.begin(), reduced.entryOf.end(), 0);
        return reduced;
    }
    // Each colour's CIELAB value once, for the choice and the search.
    const std::vector<TLab> labs = LabsOf(colours);
    const bool choosing = count > 0 && (palette.empty() || static_cast<int>(palette.size()) > count);
    if (choosing) {
        // The choice and the nearest-colour search each report through one of two parts of the
        // caller's progress.
        auto chosen = Choose(colours, labs, count, palette, ProgressPart(progress, 0, 2));
        if (!chosen)
            return std::nullopt;
        reduced.colours = std::move(*chosen);
    } else {
        // The whole palette is copied, names included.
        reduced.colours = palette;
    }
    // The search reports through the whole progress when no choice was made.
    auto entryOf = NearestByCiede2000(colours, labs, reduced.colours, choosing ? ProgressPart(progress, 1, 2) : progress);
    if (!entryOf)
        return std::nullopt;
    reduced.entryOf = std::move(*entryOf);
    return reduced;
}

TReducedNumbering NumberReducedColours(const TReducedColours& reduced, const std::vector<int64_t>& pixelsOfNumber)
{
    // Each entry's pixel total is summed from the pixel counts of the picture's own colours that
    // take it. pixelsOfNumber needs at least as many counts as entryOf has colours.
    std::vector<int64_t> pixelsOfEntry(reduced.colours.size(), 0);
    for (std::size_t own = 0; own < reduced.entryOf.size(); ++own)
        pixelsOfEntry[static_cast<std::size_t>(reduced.entryOf[own])] += pixelsOfNumber[own];
    std::vector<int> taken; // the entries some pixel takes, by value, then by place
    for (std::size_t entry = 0; entry < reduced.colours.size(); ++entry)
        if (pixelsOfEntry[entry] > 0)
            taken.push_back(static_cast<int>(entry));
    // Sorting by value, with ties broken by entry index, puts every entry of one value together,
    // with the earliest entry first.
    std::sort(taken.begin(), taken.end(), [&](int x, int y) {
        const int32_t vx = reduced.colours[static_cast<std::size_t>(x)].colour;
        const int32_t vy = reduced.colours[static_cast<std::size_t>(y)].colour;
        return vx < vy || (vx == vy && x < y);
    });
    TReducedNumbering numbering;
    // Entries that no pixel takes keep 0. Only own colours of zero pixels can map to such an
    // entry.
    std::vector<int32_t> numberOfEntry(reduced.colours.size(), 0);
    for (const int entry : taken) {
        const TNamedColour& colour = reduced.colours[static_cast<std::size_t>(entry)];
        // Entries of one value share a number. If entries 3 and 7 are both one red, entry 3 gives
        // the name and the pixels of both are added to that number.
        if (numbering.colours.empty() || numbering.colours.back().colour != colour.colour) {
            numbering.colours.push_back(colour);
            numbering.pixels.push_back(0);
        }
        // Numbers start from 1, because the count of distinct values is taken after the push.
        numberOfEntry[static_cast<std::size_t>(entry)] = static_cast<int32_t>(numbering.colours.size());
        numbering.pixels.back() += pixelsOfEntry[static_cast<std::size_t>(entry)];
    }
    numbering.numberOf.reserve(reduced.entryOf.size());
    // numberOf follows the picture's own colours in entryOf order, so each own number n finds its
    // reduced number at index n - 1.
    for (const int entry : reduced.entryOf)
        numbering.numberOf.push_back(numberOfEntry[static_cast<std::size_t>(entry)]);
    return numbering;
}

} // namespace pix
