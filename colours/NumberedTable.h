#pragma once

#include "colours/ColorTable.h"
#include "graphics/Bitmap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pix {

// A picture whose colours are numbered: what every table writer reads. The
// number of each pixel, the colour value of each number and the pixels of
// each number come from here, however many writers read them.
class TNumberedTable {
public:
    // The table must hold every colour of the bitmap, sorted: a complete
    // first pass has been made.
    TNumberedTable(const TBitmap& bitmap, TColorTable& colours);

    const TBitmap& Bitmap() const { return fBitmap; }
    TColorTable& Colours() const { return fColours; }
    int Width() const { return fBitmap.Width(); }
    int Height() const { return fBitmap.Height(); }
    int32_t ColourCount() const { return fColours.ColorCount(); }
    // The colour value red + 256 green + 65536 blue of number 1 to ColourCount().
    int32_t ColourOf(int32_t number) const { return fColours.Entry(number); }

    // True when the numbers are read without changing the table, so that
    // several threads may read them at once: the table is ranked.
    bool SharedReading() const { return fColours.Ranked(); }
    // Calls run(first, length, number) for each run of pixels with one
    // number among count pixels of row y from x on, left to right. A run of
    // colour values is numbered once; the pixels of an indexed bitmap are
    // runs of one, each numbered by a table of its 256 indexes, as their
    // runs are mostly short.
    template <class Run>
    void ForEachNumberRun(int x, int y, int count, Run&& run) const
    {
        if (fBitmap.Indexed()) {
            const uint8_t* indexes = fBitmap.Indexes(y);
            for (int i = x; i < x + count; ++i)
                run(i, 1, fNumberOfIndex[indexes[i]]);
        } else if (fColours.Ranked()) {
            fBitmap.ForEachRun(x, y, count, [&run, ranks = fColours.Ranks()](int first, int length, int32_t value) {
                run(first, length, ranks.NumberOf(value));
            });
        } else {
            fBitmap.ForEachRun(x, y, count, [&](int first, int length, int32_t value) {
                run(first, length, fColours.FindOrAddColor(value));
            });
        }
    }
    // The colour numbers of count pixels of row y from x on.
    void ReadNumbers(int x, int y, int count, int32_t* numbers) const;
    // How many pixels have each number, at index number - 1; counted once,
    // when first asked for.
    const std::vector<int64_t>& PixelCounts() const;

private:
    const TBitmap& fBitmap;
    TColorTable& fColours;
    // The number of each colour-table index of an indexed bitmap; 0 for
    // the colours the picture does not hold.
    std::array<int32_t, 256> fNumberOfIndex{};
    mutable std::vector<int64_t> fPixelCounts;
    mutable bool fCounted = false;
};

} // namespace pix
