/*
 * Gives each pixel of a bitmap a colour number from the colour table or, once Reduce has been
 * called, the reduced numbering's number. The constructor numbers an indexed bitmap's 256 indexes
 * in advance. ReadNumbers and PixelCounts both walk the rows through ForEachNumberRun. Pixel
 * counts are worked out once and then kept, and Reduce replaces the counts and names with the
 * reduction's own.
 */
#include "colours/NumberedTable.h"

#include <algorithm>
#include <utility>

namespace pix {

TNumberedTable::TNumberedTable(const TBitmap& bitmap, TColorTable& colours)
    : fBitmap(bitmap)
    , fColours(colours)
{
    if (!bitmap.Indexed())
        return;
    for (int index = 0; index < 256; ++index) {
        const int32_t value = bitmap.ColourOfIndex(static_cast<uint8_t>(index));
        // Only indexes whose colour the table holds get a number; the rest keep 0.
        if (colours.Holds(value))
            fNumberOfIndex[static_cast<std::size_t>(index)] = colours.FindOrAddColor(value);
    }
}

int32_t TNumberedTable::ColourCount() const
{
    return fReduced ? static_cast<int32_t>(fReduced->colours.size()) : fColours.ColorCount();
}

int32_t TNumberedTable::ColourOf(int32_t number) const
{
    // Numbers start at 1, so number 1 is reduced colour 0.
    return fReduced ? fReduced->colours[static_cast<std::size_t>(number) - 1].colour : fColours.Entry(number);
}

void TNumberedTable::ReadNumbers(int x, int y, int count, int32_t* numbers) const
{
    ForEachNumberRun(x, y, count, [&](int first, int length, int32_t number) {
        // first is a column of the row, so x=10 with a run first=12, length=3 fills numbers[2] to
        // numbers[4].
        std::fill_n(numbers + (first - x), length, number);
    });
}

void TNumberedTable::Reduce(TReducedNumbering numbering)
{
    std::vector<std::string> names;
    for (const TNamedColour& colour : numbering.colours)
        names.push_back(colour.name);
    // The names are copied out before numbering is moved into fReduced below.
    SetNames(std::move(names));
    fPixelCounts = numbering.pixels;
    fCounted = true;
    fReduced = std::move(numbering);
}

void TNumberedTable::SetNames(std::vector<std::string> names)
{
    // A table without a single name has none, as a picture's own.
    const bool anyName = std::any_of(names.begin(), names.end(), [](const std::string& name) { return !name.empty(); });
    fNames = anyName ? std::move(names) : std::vector<std::string>{};
}

const std::vector<int64_t>& TNumberedTable::PixelCounts() const
{
    if (fCounted)
        return fPixelCounts;
    fPixelCounts.assign(static_cast<std::size_t>(ColourCount()), 0);
    // The runs of the last row worked through, counted again for each row
    // that repeats it.
    std::vector<std::pair<int32_t, int>> runs;
    for (int y = 0; y < Height(); ++y) {
        // A repeating row adds the runs kept from the last row read, without reading its pixels
        // again.
        if (!fBitmap.RepeatsRowAbove(y)) {
            runs.clear();
            ForEachNumberRun(0, y, Width(), [&](int, int length, int32_t number) { runs.emplace_back(number, length); });
        }
        for (const auto& [number, length] : runs)
            fPixelCounts[static_cast<std::size_t>(number) - 1] += length;
    }
    fCounted = true;
    return fPixelCounts;
}

const std::string& TNumberedTable::NameOf(int32_t number) const
{
    static const std::string kNone;
    return static_cast<std::size_t>(number) <= fNames.size() ? fNames[static_cast<std::size_t>(number) - 1] : kNone;
}

} // namespace pix
