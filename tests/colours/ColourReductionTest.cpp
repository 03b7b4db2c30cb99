#include "colours/ColourReduction.h"
#include "colours/ErrorDiffusion.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace pix {
namespace {

// A photo-like set of distinct colours, ascending by value, with counts.
std::vector<TWeightedColour> PhotoColours(int count, unsigned seed)
{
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
    for (const int count : {0, 64, 256}) {
        const TReducedColours reduced = ReduceColours(colours, count, {});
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
    const TReducedColours reduced = ReduceColours(colours, 16, {});
    ASSERT_GT(reduced.colours.size(), 8u);
    ASSERT_LE(reduced.colours.size(), 16u);
    std::set<int32_t> distinct;
    for (const TNamedColour& colour : reduced.colours)
        distinct.insert(colour.colour);
    EXPECT_EQ(distinct.size(), reduced.colours.size());
    for (std::size_t i = 0; i < colours.size(); i += 7)
        ASSERT_EQ(reduced.entryOf[i], NearestByBruteForce(LabOfColour(colours[i].colour), reduced.colours));
    const TReducedColours again = ReduceColours(colours, 16, {});
    ASSERT_EQ(again.colours.size(), reduced.colours.size());
    for (std::size_t i = 0; i < reduced.colours.size(); ++i)
        EXPECT_EQ(again.colours[i].colour, reduced.colours[i].colour);
    EXPECT_EQ(again.entryOf, reduced.entryOf);
    // The pixel counts weigh: one colour that covers nearly all the picture
    // is kept as it is.
    auto weighted = colours;
    weighted[1500].pixels = 1'000'000'000;
    bool kept = false;
    for (const TNamedColour& colour : ReduceColours(weighted, 16, {}).colours)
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
    const TReducedColours whole = ReduceColours(colours, 0, palette);
    ASSERT_EQ(whole.colours.size(), palette.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        ASSERT_EQ(whole.entryOf[i], NearestByBruteForce(LabOfColour(colours[i].colour), palette));
        ASSERT_NE(whole.colours[static_cast<std::size_t>(whole.entryOf[i])].name, "repeat");
    }
    const TReducedColours best = ReduceColours(colours, 8, palette);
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

TEST(ErrorDiffusion, MixesTheNearestColoursToTheMeanAndKeepsExactOnes)
{
    constexpr int kWidth = 64;
    TErrorDiffusion diffusion({0x000000, 0xFFFFFF, 0x777777}, kWidth);
    std::vector<int32_t> row(kWidth, 0x3B3B3B);
    std::vector<int> reduced(kWidth);
    int counts[3] = {0, 0, 0};
    for (int y = 0; y < kWidth; ++y) {
        diffusion.Row(row.data(), reduced.data());
        for (const int entry : reduced)
            ++counts[entry];
    }
    // A grey between black and the middle grey: a mix of the two, none white.
    EXPECT_GT(counts[0], kWidth * kWidth / 5);
    EXPECT_GT(counts[2], kWidth * kWidth / 5);
    EXPECT_EQ(counts[1], 0);
    TErrorDiffusion exact({0x000000, 0x777777}, kWidth);
    std::fill(row.begin(), row.end(), 0x777777);
    exact.Row(row.data(), reduced.data());
    EXPECT_EQ(std::count(reduced.begin(), reduced.end(), 1), kWidth);
}

} // namespace
} // namespace pix
