#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pix {

// A set of colour values of the pixel read (0 to 2^24 - 1), one bit each,
// 2 MiB of zero pages until touched: what one thread of a numbering pass
// collects before the colours join the table.
class TColourSet {
public:
    TColourSet();

    void Add(int32_t colourValue) { fBits[colourValue >> 6] |= uint64_t{1} << (colourValue & 63); }
    // Adds every colour of the other set.
    void Add(const TColourSet& other);
    // kColourValues / 64 words, value v at bit v % 64 of word v / 64.
    const uint64_t* Bits() const { return fBits.get(); }

private:
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<uint64_t[], FreeDeleter> fBits;
};

// The numbers of a ranked table, read through a plain pointer: a pass that
// numbers every pixel keeps this copy in its registers, where the table's
// own members would be read again after every byte of text it stores.
class TColourRanks {
public:
    // Entry k: the presence bits of the colour values 32k to 32k + 31 in
    // its low half, and how many present values lie below them in its
    // high half, so that a number takes one load.
    explicit TColourRanks(const uint64_t* ranks)
        : fRanks(ranks)
    {
    }

    // The number of a colour value that the table holds.
    int32_t NumberOf(int32_t value) const
    {
        const uint64_t entry = fRanks[value >> 5];
        const uint32_t below = static_cast<uint32_t>(entry) & ((uint32_t{1} << (value & 31)) - 1);
        return static_cast<int32_t>(entry >> 32) + CountBits(below) + 1;
    }

private:
    // Where the target has no instruction for it, std::popcount becomes a
    // library call; this is the same count, inline, once per exported pixel.
    static int CountBits(uint32_t bits)
    {
#if defined(__POPCNT__) || defined(__wasm__)
        return std::popcount(bits);
#else
        bits -= (bits >> 1) & 0x55555555u;
        bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
        return static_cast<int>((bits * 0x01010101u) >> 24);
#endif
    }

    const uint64_t* fRanks;
};

// The distinct colour values of the current picture and their colour
// numbers: a value's number is its 1-based position in the table, in
// first-met order until SortColors, ascending by value after it.
//
// Pictures have up to 16,777,216 colours, so finding a value cannot be a
// search. A presence bit per 24-bit value (2 MiB) says which colours are in
// the table; once sorted, a colour's number is the count of present values
// below it, read from a running count per 32 values kept beside their bits
// (4 MiB of zero pages until touched). Numbers in first-met order, needed
// only until the sort, come from a slot per value (64 MiB of zero pages
// until touched), filled when first asked for. A reset clears only what the
// last picture used.
class TColorTable {
public:
    static constexpr int32_t kColourValues = 1 << 24;

    TColorTable();

    void Reset();

    // The number of colourValue, appended as the next number when new.
    int32_t FindOrAddColor(int32_t colourValue)
    {
        if (!InColourRange(colourValue))
            return FindOrAddOutsideColourRange(colourValue);
        if (!Present(colourValue)) {
            Append(colourValue);
            return ColorCount();
        }
        return fRanked ? Ranks().NumberOf(colourValue) : SlotNumber(colourValue);
    }

    // True when the table holds the colour value.
    bool Holds(int32_t colourValue) const
    {
        return InColourRange(colourValue) ? Present(colourValue) : fOutsideColourRange.count(colourValue) != 0;
    }

    // Appends every new value of count colour values of the pixel read, as
    // FindOrAddColor would, without working out their numbers.
    void AddColours(const int32_t* colourValues, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Present(colourValues[i]))
                Append(colourValues[i]);
    }

    // Appends the colours of the set that are new, in ascending order.
    void AddColours(const TColourSet& colours);

    // Orders the entries ascending by their signed value and renumbers them.
    void SortColors();

    // True when the table is sorted and holds colour values only, so that
    // Ranks gives every number without changing the table: the second pass
    // can then run on several threads.
    bool Ranked() const { return fRanked; }
    // The numbers of a ranked table, valid until it changes.
    TColourRanks Ranks() const { return TColourRanks(fRanks.get()); }

    int32_t ColorCount() const { return static_cast<int32_t>(fEntries.size()); }

    // The colour value with the given number, 1 to ColorCount().
    int32_t Entry(int32_t number) const { return fEntries[static_cast<std::size_t>(number) - 1]; }

private:
    static constexpr int kWords = kColourValues / 64;

    static bool InColourRange(int32_t value) { return static_cast<uint32_t>(value) < static_cast<uint32_t>(kColourValues); }
    bool Present(int32_t value) const { return fPresent[value >> 6] >> (value & 63) & 1; }
    void Append(int32_t value);
    int32_t SlotNumber(int32_t value);
    void FillSlots();
    void ClearSlots();
    int32_t FindOrAddOutsideColourRange(int32_t value);
    // The rank entry of the 32 values from first on, below which lie
    // `below` present values.
    uint64_t RankEntry(int32_t first, uint64_t below) const;
    // Rebuilds the entries, ascending, and their ranks from the presence
    // bits alone: a pass over every value, worth it for many colours.
    void RankPresentValues();

    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<uint64_t[], FreeDeleter> fPresent;
    // TColourRanks' entries; valid while ranked, for the colours present.
    std::unique_ptr<uint64_t[], FreeDeleter> fRanks;
    bool fRanked = false;
    // Numbers of the entries in first-met order; all zero unless filled.
    std::unique_ptr<int32_t[], FreeDeleter> fNumberOf;
    bool fSlotsFilled = false;
    std::vector<int32_t> fEntries;
    // Only callers outside the pixel read can pass values beyond 24 bits;
    // they are numbered like the rest, just not through the presence bits.
    std::unordered_map<int32_t, int32_t> fOutsideColourRange;
};

} // namespace pix
