#pragma once

#include "colours/ColorTable.h"
#include "colours/ColourReduction.h"
#include "graphics/Bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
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

    // From now on the table is the picture's reduction: every number,
    // colour, pixel count and name is the reduced picture's, each pixel's
    // own number looked up in numbering.numberOf.
    void Reduce(TReducedNumbering numbering);

    int Width() const { return fBitmap.Width(); }
    int Height() const { return fBitmap.Height(); }
    int32_t ColourCount() const;
    // The colour value red + 256 green + 65536 blue of number 1 to ColourCount().
    int32_t ColourOf(int32_t number) const;

    // True when the numbers are read without changing the table, so that
    // several threads may read them at once: the table is ranked.
    bool SharedReading() const { return fColours.Ranked(); }
    // Calls run(first, length, number) for each run of pixels with one
    // number among count pixels of row y from x on, left to right. A run of
    // colour values is numbered once; the pixels of an indexed bitmap are
    // runs of one, each numbered by a table of its 256 indexes, as their
    // runs are mostly short. A reduced table's runs carry reduced numbers.
    template <class Run>
    void ForEachNumberRun(int x, int y, int count, Run&& run) const
    {
        if (const int32_t* numberOf = ReducedNumbers())
            ForEachOwnNumberRun(x, y, count, [&run, numberOf](int first, int length, int32_t own) {
                run(first, length, numberOf[own - 1]);
            });
        else
            ForEachOwnNumberRun(x, y, count, run);
    }
    // The colour numbers of count pixels of row y from x on.
    void ReadNumbers(int x, int y, int count, int32_t* numbers) const;
    // How many pixels have each number, at index number - 1; counted once,
    // when first asked for.
    const std::vector<int64_t>& PixelCounts() const;

    // The names of the colours of numbers 1, 2, ..., where a palette file
    // gave them: what the keys of the tables show beside the colours.
    void SetNames(std::vector<std::string> names);
    // The name of a number's colour; empty when it has none.
    const std::string& NameOf(int32_t number) const;
    bool Named() const { return !fNames.empty(); }

private:
    // The reduced number of each own number, at index own number - 1;
    // nullptr while the table is the picture's own.
    const int32_t* ReducedNumbers() const { return fReduced ? fReduced->numberOf.data() : nullptr; }

    // The runs of the picture's own numbers, before any reduction.
    template <class Run>
    void ForEachOwnNumberRun(int x, int y, int count, Run&& run) const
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

    const TBitmap& fBitmap;
    TColorTable& fColours;
    // The number of each colour-table index of an indexed bitmap; 0 for
    // the colours the picture does not hold.
    std::array<int32_t, 256> fNumberOfIndex{};
    mutable std::vector<int64_t> fPixelCounts;
    mutable bool fCounted = false;
    std::optional<TReducedNumbering> fReduced;
    std::vector<std::string> fNames;
};

} // namespace pix
