/*
 * Checks colour reduction and error diffusion against plain references. PhotoColours makes sets of
 * distinct colours, ascending by value and with pixel counts. NearestByBruteForce finds the
 * reference nearest entry by CIEDE2000 over Lab. The ReduceColours tests compare each colour's
 * chosen entry with that reference, both with a free choice and with a named palette.
 * NumberReducedColours is checked on a hand-made reduction, and TDitheredPicture::Make on
 * one-colour pictures.
 */
#include "colours/ColourReduction.h"
#include "colours/ErrorDiffusion.h"
#include "tests/colours/ColourPicture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace pix {
namespace {

// A photo-like set of distinct colours, ascending by value, with counts.
std::vector<TWeightedColour> PhotoColours(int count, unsigned seed)
{
    // Each colour's three channels lie within 56 of one shared base below 200, so colours cluster
    // near greys as in a photo. The set drops repeats and keeps values ascending, and the loop
    // runs until count distinct values are held.
    std::mt19937 random(seed);
    std::set<int32_t> values;
    while (static_cast<int>(values.size()) < count) {
        const int base = static_cast<int>(random() % 200);
        const auto near = [&] { return std::clamp(base + static_cast<int>(random() % 56), 0, 255); };
        values.insert(near() | near() << 8 | near() << 16);
    }
    std::vector<TWeightedColour> colours;
    for (const int32_t value : values)
        colours.push_back({value, 1 + static_cast<int64_t>(random() % 50)});
    return colours;
}

// Keeps the first entry with the smallest CIEDE2000 distance, because the strict less-than never
// lets a later entry of equal distance, such as a repeated colour, replace an earlier one. colours
// must not be empty, since index 0 is returned unchecked.
int NearestByBruteForce(const TLab& lab, const std::vector<TNamedColour>& colours)
{
    int best = 0;
    for (std::size_t i = 1; i < colours.size(); ++i)
        if (Ciede2000(lab, LabOfColour(colours[i].colour)) < Ciede2000(lab, LabOfColour(colours[static_cast<std::size_t>(best)].colour)))
            best = static_cast<int>(i);
    return best;
}

TEST(ColourReduction, APictureOfAtMostNColoursKeepsThem)
{
    const auto colours = PhotoColours(64, 1);
    // A count of 0, exactly the 64 colours held, or more than that must each keep all 64 in order,
    // with each colour mapped to its own entry.
    for (const int count : {0, 64, 256}) {
        const TReducedColours reduced = ReduceColours(colours, count, {}).value();
        ASSERT_EQ(reduced.colours.size(), colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i) {
            EXPECT_EQ(reduced.colours[static_cast<std::size_t>(reduced.entryOf[i])].colour, colours[i].colour);
            EXPECT_EQ(reduced.entryOf[i], static_cast<int>(i));
        }
    }
}

TEST(ColourReduction, NColoursChosenAlikeEveryTimeEachColourToItsNearest)
{
    const auto colours = PhotoColours(3000, 2);
    const TReducedColours reduced = ReduceColours(colours, 16, {}).value();
    ASSERT_GT(reduced.colours.size(), 8u);
    ASSERT_LE(reduced.colours.size(), 16u);
    std::set<int32_t> distinct;
    for (const TNamedColour& colour : reduced.colours)
        distinct.insert(colour.colour);
    EXPECT_EQ(distinct.size(), reduced.colours.size());
    // Every seventh colour's entry must be its CIEDE2000 nearest among the chosen ones.
    for (std::size_t i = 0; i < colours.size(); i += 7)
        ASSERT_EQ(reduced.entryOf[i], NearestByBruteForce(LabOfColour(colours[i].colour), reduced.colours));
    // A second run on the same input must give the same colours in the same order and the same
    // mapping.
    const TReducedColours again = ReduceColours(colours, 16, {}).value();
    ASSERT_EQ(again.colours.size(), reduced.colours.size());
    for (std::size_t i = 0; i < reduced.colours.size(); ++i)
        EXPECT_EQ(again.colours[i].colour, reduced.colours[i].colour);
    EXPECT_EQ(again.entryOf, reduced.entryOf);
    // The pixel counts weigh: one colour that covers nearly all the picture
    // is kept as it is.
    auto weighted = colours;
    // A billion pixels on one colour outweighs the rest, whose counts are at most 50 each.
    weighted[1500].pixels = 1'000'000'000;
    bool kept = false;
    const TReducedColours heavy = ReduceColours(weighted, 16, {}).value();
    for (const TNamedColour& colour : heavy.colours)
        kept = kept || colour.colour == weighted[1500].colour;
    EXPECT_TRUE(kept);
}

TEST(ColourReduction, APaletteWithNamesAndTheBestNOfIt)
{
    const auto colours = PhotoColours(2000, 3);
    std::vector<TNamedColour> palette;
    std::mt19937 random(4);
    for (int i = 0; i < 40; ++i)
        palette.push_back({static_cast<int32_t>(random() & 0xFFFFFF), "thread " + std::to_string(i)});
    palette.push_back(palette[5]); // a repeat: never chosen over the first
    palette.back().name = "repeat";
    // With count 0 the whole palette of 41 is kept and each colour goes to its nearest entry. The
    // repeat is never taken, since the brute force keeps the first of equal distances.
    const TReducedColours whole = ReduceColours(colours, 0, palette).value();
    ASSERT_EQ(whole.colours.size(), palette.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        ASSERT_EQ(whole.entryOf[i], NearestByBruteForce(LabOfColour(colours[i].colour), palette));
        ASSERT_NE(whole.colours[static_cast<std::size_t>(whole.entryOf[i])].name, "repeat");
    }
    // With 8 asked, between 4 and 8 unchanged palette entries with their names come out, and
    // colours map to their nearest among them.
    const TReducedColours best = ReduceColours(colours, 8, palette).value();
    ASSERT_LE(best.colours.size(), 8u);
    ASSERT_GE(best.colours.size(), 4u);
    for (const TNamedColour& colour : best.colours) {
        const auto in = std::find_if(palette.begin(), palette.end(), [&](const TNamedColour& entry) {
            return entry.colour == colour.colour && entry.name == colour.name;
        });
        EXPECT_NE(in, palette.end());
    }
    for (std::size_t i = 0; i < colours.size(); i += 5)
        ASSERT_EQ(best.entryOf[i], NearestByBruteForce(LabOfColour(colours[i].colour), best.colours));
}

// The reduced picture numbered as any picture: the reduced colours its
// pixels take, by value from 1; an untaken colour gets no number, and of
// two of one value the first names it.
TEST(ColourReduction, TakenColoursNumberedByValue)
{
    TReducedColours reduced;
    reduced.colours = {{0x0000FF, "red"}, {0x000000, "black"}, {0xFFFFFF, "white"}, {0x0000FF, "red again"}};
    reduced.entryOf = {1, 0, 1, 3};
    // Traced: colours 0 and 2 take black, 1 takes red and 3 takes red again, so white is untaken.
    // Black (0x000000) becomes 1, and both reds (0x0000FF) become 2 under the name red, with
    // pixels 5 + 2 = 7 and 1 + 7 = 8.
    const TReducedNumbering numbering = NumberReducedColours(reduced, {5, 1, 2, 7});
    EXPECT_EQ(numbering.numberOf, (std::vector<int32_t>{1, 2, 1, 2}));
    ASSERT_EQ(numbering.colours.size(), 2u);
    EXPECT_EQ(numbering.colours[0].colour, 0x000000);
    EXPECT_EQ(numbering.colours[0].name, "black");
    EXPECT_EQ(numbering.colours[1].colour, 0x0000FF);
    EXPECT_EQ(numbering.colours[1].name, "red");
    EXPECT_EQ(numbering.pixels, (std::vector<int64_t>{7, 8}));
}

// A picture of one colour.
TPNGGraphic Plain(int size, int32_t value)
{
    return testing::PictureOf(size, size, [value](int, int) { return value; });
}

TEST(ErrorDiffusion, MixesTheNearestColoursToTheMeanAndKeepsExactOnes)
{
    constexpr int kSize = 64;
    // A grey between black and the middle grey: a mix of the two, none white.
    TDitheredPicture dithered;
    // 0x3B is 59, about halfway between 0 and 0x77 (119). So black and the middle grey should each
    // cover more than a fifth (819 of 4096 pixels), and white, far from the mean, none.
    ASSERT_TRUE(dithered.Make(Plain(kSize, 0x3B3B3B), {0x000000, 0xFFFFFF, 0x777777}, {}));
    std::map<int32_t, int> counts;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ++counts[dithered.Pixels(x, y)];
    EXPECT_GT(counts[0x000000], kSize * kSize / 5);
    EXPECT_GT(counts[0x777777], kSize * kSize / 5);
    EXPECT_EQ(counts.count(0xFFFFFF), 0u);
    TDitheredPicture exact;
    ASSERT_TRUE(exact.Make(Plain(kSize, 0x777777), {0x000000, 0x777777}, {}));
    // A picture already in the palette leaves no error to spread, so even the last row stays
    // exactly 0x777777.
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(exact.Pixels(x, kSize - 1), 0x777777);
    // A cancel stops it.
    TDitheredPicture cancelled;
    EXPECT_FALSE(cancelled.Make(Plain(kSize, 0x777777), {0x000000}, [](int64_t, int64_t) { return false; }));
}

} // namespace
} // namespace pix
