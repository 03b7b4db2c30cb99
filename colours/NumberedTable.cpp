#include "colours/NumberedTable.h"

#include "colours/ColorTable.h"
#include "graphics/Bitmap.h"

#include <algorithm>

namespace pix {

TNumberedTable::TNumberedTable(const TBitmap& bitmap, TColorTable& colours)
    : fBitmap(bitmap)
    , fColours(colours)
{
}

int TNumberedTable::Width() const
{
    return fBitmap.Width();
}

int TNumberedTable::Height() const
{
    return fBitmap.Height();
}

int32_t TNumberedTable::ColourCount() const
{
    return fReduced ? static_cast<int32_t>(fReduced->colours.size()) : fColours.ColorCount();
}

int32_t TNumberedTable::ColourOf(int32_t number) const
{
    return fReduced ? fReduced->colours[static_cast<std::size_t>(number) - 1].colour : fColours.Entry(number);
}

void TNumberedTable::ReadNumbers(int x, int y, int count, int32_t* numbers) const
{
    fBitmap.ReadColours(x, y, count, numbers);
    for (int i = 0; i < count; ++i)
        numbers[i] = fColours.Ranked() ? fColours.NumberOf(numbers[i]) : fColours.FindOrAddColor(numbers[i]);
    if (fReduced)
        for (int i = 0; i < count; ++i)
            numbers[i] = fReduced->numberOf[static_cast<std::size_t>(numbers[i]) - 1];
}

void TNumberedTable::Reduce(TReducedNumbering numbering)
{
    std::vector<std::string> names;
    for (const TNamedColour& colour : numbering.colours)
        names.push_back(colour.name);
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
    constexpr int kRun = 4096;
    int32_t numbers[kRun];
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); x += kRun) {
            const int count = std::min(kRun, Width() - x);
            ReadNumbers(x, y, count, numbers);
            for (int i = 0; i < count; ++i)
                ++fPixelCounts[static_cast<std::size_t>(numbers[i]) - 1];
        }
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
