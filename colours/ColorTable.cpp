#include "colours/ColorTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace pix {

namespace {

// Below this many colours the entries are sorted directly; above it the
// presence bits, read in order, are the sorted table.
constexpr std::size_t kScanFrom = 1 << 15;

template <class T>
T* ZeroPages(std::size_t count)
{
    // calloc rather than a zero-filled vector: the operating system hands
    // out zero pages lazily, so only what is touched uses memory.
    auto* memory = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

} // namespace

TColourSet::TColourSet()
    : fBits(ZeroPages<uint64_t>(TColorTable::kColourValues / 64))
{
}

void TColourSet::Add(const TColourSet& other)
{
    // Only the words that gain a colour are written: the pages of neither
    // set that no colour touched stay unused.
    for (int word = 0; word < TColorTable::kColourValues / 64; ++word)
        if (other.fBits[word] != 0)
            fBits[word] |= other.fBits[word];
}

TColorTable::TColorTable()
    : fPresent(ZeroPages<uint64_t>(kWords))
    , fRanks(ZeroPages<uint64_t>(kColourValues / 32))
    , fNumberOf(ZeroPages<int32_t>(kColourValues))
{
}

void TColorTable::Reset()
{
    ClearSlots();
    if (fEntries.size() > kWords / 8) {
        std::memset(fPresent.get(), 0, kWords * sizeof(uint64_t));
    } else {
        for (const int32_t value : fEntries)
            if (InColourRange(value))
                fPresent[value >> 6] = 0;
    }
    fEntries.clear();
    fOutsideColourRange.clear();
    fRanked = false;
}

void TColorTable::Append(int32_t value)
{
    fPresent[value >> 6] |= uint64_t{1} << (value & 63);
    fEntries.push_back(value);
    fRanked = false;
    if (fSlotsFilled)
        fNumberOf[value] = ColorCount();
}

void TColorTable::AddColours(const TColourSet& colours)
{
    // Counted first, so that millions of entries take one allocation rather
    // than a chain of copies into ever larger, freshly faulted memory.
    const uint64_t* bits = colours.Bits();
    std::size_t added = 0;
    for (int word = 0; word < kWords; ++word)
        added += static_cast<std::size_t>(std::popcount(bits[word] & ~fPresent[word]));
    fEntries.reserve(fEntries.size() + added);
    if (fEntries.empty() && fOutsideColourRange.empty() && added >= kScanFrom) {
        // Into an empty table the set's colours, ascending, are the sorted
        // table already: it is ranked in the same pass.
        ClearSlots();
        for (int word = 0; word < kWords; ++word)
            if (bits[word] != 0)
                fPresent[word] = bits[word];
        RankPresentValues();
        return;
    }
    for (int word = 0; word < kWords; ++word)
        for (uint64_t newBits = bits[word] & ~fPresent[word]; newBits != 0; newBits &= newBits - 1)
            Append(word * 64 + std::countr_zero(newBits));
}

int32_t TColorTable::SlotNumber(int32_t value)
{
    if (!fSlotsFilled)
        FillSlots();
    return fNumberOf[value];
}

void TColorTable::FillSlots()
{
    for (std::size_t i = 0; i < fEntries.size(); ++i)
        if (InColourRange(fEntries[i]))
            fNumberOf[fEntries[i]] = static_cast<int32_t>(i + 1);
    fSlotsFilled = true;
}

void TColorTable::ClearSlots()
{
    if (!fSlotsFilled)
        return;
    for (const int32_t value : fEntries)
        if (InColourRange(value))
            fNumberOf[value] = 0;
    fSlotsFilled = false;
}

int32_t TColorTable::FindOrAddOutsideColourRange(int32_t value)
{
    const auto [slot, added] = fOutsideColourRange.try_emplace(value, 0);
    if (added) {
        fEntries.push_back(value);
        fRanked = false;
        slot->second = ColorCount();
    }
    return slot->second;
}

void TColorTable::SortColors()
{
    if (fRanked)
        return;
    ClearSlots();
    if (!fOutsideColourRange.empty()) {
        // Negative values sort first, so numbers are no counts of present
        // colour values: they go to the slots.
        std::sort(fEntries.begin(), fEntries.end());
        for (std::size_t i = 0; i < fEntries.size(); ++i)
            if (!InColourRange(fEntries[i]))
                fOutsideColourRange[fEntries[i]] = static_cast<int32_t>(i + 1);
        FillSlots();
        return;
    }
    if (fEntries.size() >= kScanFrom) {
        RankPresentValues();
        return;
    }
    // Only the entries of present values are ever read.
    std::sort(fEntries.begin(), fEntries.end());
    for (std::size_t i = fEntries.size(); i-- > 0;)
        fRanks[static_cast<std::size_t>(fEntries[i] >> 5)] = RankEntry(fEntries[i] & ~31, i);
    fRanked = true;
}

uint64_t TColorTable::RankEntry(int32_t first, uint64_t below) const
{
    return below << 32 | (fPresent[first >> 6] >> (first & 32) & 0xFFFFFFFF);
}

void TColorTable::RankPresentValues()
{
    fEntries.clear();
    uint64_t count = 0;
    for (int32_t first = 0; first < kColourValues; first += 32) {
        const uint64_t entry = RankEntry(first, count);
        fRanks[static_cast<std::size_t>(first >> 5)] = entry;
        for (uint32_t bits = static_cast<uint32_t>(entry); bits != 0; bits &= bits - 1, ++count)
            fEntries.push_back(first + std::countr_zero(bits));
    }
    fRanked = true;
}

} // namespace pix
