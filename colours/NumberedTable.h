#pragma once

#include "colours/ColourReduction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pix {

class TBitmap;
class TColorTable;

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
    bool Reduced() const { return fReduced.has_value(); }
    // The reduced number of each own number, at index own number - 1.
    const int32_t* ReducedNumbers() const { return fReduced ? fReduced->numberOf.data() : nullptr; }

    int Width() const;
    int Height() const;
    int32_t ColourCount() const;
    // The colour value red + 256 green + 65536 blue of number 1 to ColourCount().
    int32_t ColourOf(int32_t number) const;
    // The colour numbers of count pixels of row y from column x on.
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
    const TBitmap& fBitmap;
    TColorTable& fColours;
    mutable std::vector<int64_t> fPixelCounts;
    mutable bool fCounted = false;
    std::optional<TReducedNumbering> fReduced;
    std::vector<std::string> fNames;
};

} // namespace pix
