/*
 * Checks the colour maths and the nearest-colour search that rests on it. Ciede2000 is held to the
 * published pairs in both argument orders, and LabOfColour and ColourOfLab to known colours and a
 * round trip. The exact bits of both are then folded into one hash. TNearestColour is measured
 * against a brute-force scan that takes the first of equal differences, for single queries with
 * and without a hint and for a sorted batch of colours.
 */
#include "colours/Cielab.h"
#include "colours/NearestColour.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace pix {
namespace {

// Sharma, Wu and Dalal (2005), Table 1: L1 a1 b1, L2 a2 b2, ΔE00. The pairs
// cover the hue wrap-arounds, the mean-hue branches and the blue rotation.
constexpr double kSharmaPairs[34][7] = {
    {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
    {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
    {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
    {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
    {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
    {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
    {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
    {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
    {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
    {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
    {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
    {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
    {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
    {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
    {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
    {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
    {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
    {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
    {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
    {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
};

TEST(Ciede2000, PublishedPairsInBothOrders)
{
    // Each pair is checked both ways round, so a difference that depended on argument order would
    // fail one of the two checks.
    for (const auto& pair : kSharmaPairs) {
        const TLab first{pair[0], pair[1], pair[2]};
        const TLab second{pair[3], pair[4], pair[5]};
        // The table's values have four decimals, so 5e-5 is half a unit of their last place.
        EXPECT_NEAR(Ciede2000(first, second), pair[6], 5e-5) << pair[0] << " " << pair[1] << " " << pair[2];
        EXPECT_NEAR(Ciede2000(second, first), pair[6], 5e-5) << pair[3] << " " << pair[4] << " " << pair[5];
    }
}

TEST(Cielab, KnownColoursAndTheWayBack)
{
    const TLab white = LabOfColour(0xFFFFFF);
    EXPECT_NEAR(white.L, 100.0, 1e-9);
    EXPECT_NEAR(white.a, 0.0, 1e-9);
    EXPECT_NEAR(white.b, 0.0, 1e-9);
    // The packed value holds red in its low byte and blue in its high byte, as these two
    // expectations show.
    const TLab red = LabOfColour(0x0000FF);
    EXPECT_NEAR(red.L, 53.2408, 1e-3);
    EXPECT_NEAR(red.a, 80.0925, 1e-3);
    EXPECT_NEAR(red.b, 67.2032, 1e-3);
    const TLab blue = LabOfColour(0xFF0000);
    EXPECT_NEAR(blue.L, 32.2970, 1e-3);
    EXPECT_NEAR(blue.a, 79.1875, 1e-3);
    EXPECT_NEAR(blue.b, -107.8602, 1e-3);
    const TLab darkGrey = LabOfColour(0x030303); // on the curve's straight part
    EXPECT_NEAR(darkGrey.L, 0.8225, 1e-3);
    // A stride of 4099 samples about four thousand values across the whole 24-bit range, each of
    // which must survive the trip to Lab and back unchanged.
    for (int32_t value = 0; value < (1 << 24); value += 4099)
        ASSERT_EQ(ColourOfLab(LabOfColour(value)), value);
    // Lightness outside 0 to 100 is clamped rather than wrapped: 120 gives white and -5 gives
    // black.
    EXPECT_EQ(ColourOfLab({120.0, 0.0, 0.0}), 0xFFFFFF);
    EXPECT_EQ(ColourOfLab({-5.0, 0.0, 0.0}), 0);
}

// The bits of Lab values and differences over a spread of colours, taken
// on x86-64 Linux: every other build (32-bit, Windows, the browser) must
// give the very same, or their reduced tables could differ.
TEST(Cielab, SameBitsOnEveryPlatform)
{
    // Each double's raw bits are xored in and then multiplied, so a change in any one bit of any
    // value is very likely to change the hash. The expected value is a macro supplied by the
    // build.
    uint64_t hash = 14695981039346656037u;
    const auto mix = [&hash](double value) {
        hash = (hash ^ std::bit_cast<uint64_t>(value)) * 1099511628211u;
    };
    // The first sample compares colour 0 with itself, so the differences start from a zero.
    TLab previous = LabOfColour(0);
    // A stride of 65521 gives 257 samples, from 0 to 16773376.
    for (int32_t value = 0; value < (1 << 24); value += 65521) {
        const TLab lab = LabOfColour(value);
        mix(lab.L);
        mix(lab.a);
        mix(lab.b);
        mix(Ciede2000(previous, lab));
        previous = lab;
    }
    for (const auto& pair : kSharmaPairs)
        mix(Ciede2000({pair[0], pair[1], pair[2]}, {pair[3], pair[4], pair[5]}));
    EXPECT_EQ(hash, PIXELIZER_EXPECTED_LAB_HASH);
}

// The entry nearest to lab by measuring every one; of equal differences
// the first.
int NearestByBruteForce(const TLab& lab, const std::vector<TLab>& entries)
{
    int best = 0;
    // Ranks by the squared difference with precomputed chromas. Only the strict less-than below
    // replaces the best, so on a tie the lower index stays. Entries must not be empty, since
    // entries[0] is read unguarded.
    double bestSquared = Ciede2000Squared(lab, Chroma(lab), entries[0], Chroma(entries[0]));
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const double squared = Ciede2000Squared(lab, Chroma(lab), entries[i], Chroma(entries[i]));
        if (squared < bestSquared) {
            bestSquared = squared;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Random entries with repeats: the first of equal entries must win,
// whatever the hint or the cell.
std::vector<TLab> EntriesWithRepeats(int size, std::mt19937& random)
{
    std::vector<TLab> entries;
    for (int i = 0; i < size; ++i)
        entries.push_back(LabOfColour(static_cast<int32_t>(random() & 0xFFFFFF)));
    // Appends a copy of the front and of the middle entry, giving size + 2 entries. With size 1
    // both copies are of the only entry, so all three are equal and index 0 must win.
    entries.push_back(entries.front());
    entries.push_back(entries[entries.size() / 2]);
    return entries;
}

TEST(NearestColour, TheBruteForceAnswerWithTiesToTheFirst)
{
    std::mt19937 random(26);
    for (const int size : {1, 7, 60, 500}) {
        const std::vector<TLab> entries = EntriesWithRepeats(size, random);
        const TNearestColour nearest(entries);
        for (int query = 0; query < 3000; ++query) {
            // The first 200 queries step through the cube by 83885 for a fixed spread; the rest
            // are random.
            const int32_t value = query < 200 ? (query * 83885) & 0xFFFFFF : static_cast<int32_t>(random() & 0xFFFFFF);
            // Every third query is an entry's own Lab, a zero difference that ties with any repeat
            // of that entry.
            const TLab lab = query % 3 == 0 ? entries[static_cast<std::size_t>(query) % entries.size()] : LabOfColour(value);
            const int expected = NearestByBruteForce(lab, entries);
            const int hint = static_cast<int>(random() % entries.size());
            ASSERT_EQ(nearest.Nearest(lab), expected) << size << " " << query;
            ASSERT_EQ(nearest.Nearest(lab, hint), expected) << size << " " << query << " hint " << hint;
            // Near the hint, as dithering asks, searched in its neighbourhoods:
            // between two entries, where either may be the answer.
            std::normal_distribution<double> step(0.0, 0.5 + query % 8);
            const int near = static_cast<int>(random() % entries.size());
            const TLab& from = entries[static_cast<std::size_t>(near)];
            const TLab& to = entries[random() % entries.size()];
            const double share = 0.1 * static_cast<double>(query % 6);
            const TLab nearby{from.L + share * (to.L - from.L) + step(random), from.a + share * (to.a - from.a) + step(random),
                              from.b + share * (to.b - from.b) + step(random)};
            ASSERT_EQ(nearest.Nearest(nearby, near), NearestByBruteForce(nearby, entries)) << size << " " << query;
            // And at a corner of one of them, as far from the hint as they reach.
            const double reach = (2 << (query % 4)) * 0.999;
            const TLab corner{from.L + (query & 4 ? reach : -reach), from.a + (query & 8 ? reach : -reach),
                              from.b + (query & 16 ? reach : -reach)};
            ASSERT_EQ(nearest.Nearest(corner, near), NearestByBruteForce(corner, entries)) << size << " " << query;
        }
    }
    // With no entries there is no answer, and -1 stands for that.
    EXPECT_EQ(TNearestColour({}).Nearest(LabOfColour(0)), -1);
}

// The search per cell of the RGB cube against brute force: whole cells
// (split down to single values), scattered colours (a cell each) and the
// entries' own colours.
TEST(NearestColour, PerCellTheSameAnswersAsOneByOne)
{
    std::mt19937 random(2026);
    for (const int size : {1, 12, 120}) {
        std::vector<int32_t> entryColours;
        for (int i = 0; i < size; ++i)
            entryColours.push_back(static_cast<int32_t>(random() & 0xFFFFFF));
        std::set<int32_t> values(entryColours.begin(), entryColours.end());
        // Every corner has the low three bits of each byte clear, so the 512 offsets fill an 8 x 8
        // x 8 block beside it. Offset 73 (binary 001001001), for example, adds 0x010101.
        for (const int32_t corner : {0x000000, 0x4070A8, 0xF8F8F8, entryColours.front() & 0xF8F8F8})
            for (int offset = 0; offset < 512; ++offset)
                values.insert(corner | (offset & 7) | (offset >> 3 & 7) << 8 | (offset >> 6) << 16);
        for (int i = 0; i < 3000; ++i)
            values.insert(static_cast<int32_t>(random() & 0xFFFFFF));
        std::vector<TLab> entries;
        for (const int32_t colour : entryColours)
            entries.push_back(LabOfColour(colour));
        // The brute force keeps the earlier copy on a tie, so the expected answer is never this
        // appended index.
        entries.push_back(entries.back()); // a repeat, never the answer
        // The set has already sorted the colours and removed duplicates, so the colours go in
        // ascending with their Lab values at matching indices.
        const std::vector<int32_t> ascending(values.begin(), values.end());
        std::vector<TLab> labs;
        for (const int32_t colour : ascending)
            labs.push_back(LabOfColour(colour));
        const std::vector<int> answers = TNearestColour(entries).NearestOfColours(ascending, labs).value();
        ASSERT_EQ(answers.size(), ascending.size());
        for (std::size_t i = 0; i < ascending.size(); ++i)
            ASSERT_EQ(answers[i], NearestByBruteForce(LabOfColour(ascending[i]), entries)) << size << " " << ascending[i];
    }
    // An empty search gives -1 for every colour it is asked about, whatever Lab values come with
    // them.
    EXPECT_EQ(TNearestColour({}).NearestOfColours(std::vector<int32_t>{0, 1}, std::vector<TLab>(2)).value(),
              (std::vector<int>{-1, -1}));
}

} // namespace
} // namespace pix
