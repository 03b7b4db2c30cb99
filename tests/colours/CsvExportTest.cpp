/*
 * Checks the CSV export end to end. NumberColours fills a TColorTable from a bitmap, numbering
 * colours by value from 1. WriteCsv then writes each row to a TByteSink as numbers, each followed
 * by ';', with CRLF after the row, and WriteLegend lists each number with its #RRGGBB colour and
 * pixel count. Tests use hand-made pictures, cancelling progress callbacks, a throwing sink and a
 * sink that checks output as it streams. The decimal helpers are tested directly, and decoded PNGs
 * of four pixel formats are compared with a per-pixel reference, also after reduction.
 */
#include "colours/ColorTable.h"
#include "colours/CsvExport.h"
#include "colours/Numbering.h"
#include "colours/NumberedTable.h"
#include "colours/DecimalText.h"
#include "platform/OutputFile.h"
#include "graphics/Bitmap32.h"
#include "graphics/PngGraphic.h"
#include "tests/colours/ColourPicture.h"
#include "tests/colours/StringSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace pix {
namespace {

using testing::TStringSink;

constexpr int32_t kBlackValue = 0;
constexpr int32_t kRedValue = 255;
constexpr int32_t kWhiteValue = 0xFFFFFF;

// A work bitmap whose pixel (x, y) has colour value values[y * width + x].
TPNGGraphic Picture(int width, int height, const std::vector<int32_t>& values)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int32_t value = values[static_cast<std::size_t>(y * width + x)];
            uint8_t* pixel = picture.Row(y) + x * 4;
            pixel[kRed] = static_cast<uint8_t>(value);
            pixel[kGreen] = static_cast<uint8_t>(value >> 8);
            pixel[kBlue] = static_cast<uint8_t>(value >> 16);
            // Alpha varies along the row (x * 37 kept to its low byte), so an export that let
            // alpha into a colour would split one colour into several.
            pixel[kAlpha] = static_cast<uint8_t>(x * 37); // alpha never counts
        }
    TPNGGraphic bitmap;
    bitmap.AssignPicture32(picture);
    return bitmap;
}

class CsvExportTest : public ::testing::Test {
protected:
    TColorTable ColorTable;

    // The fixture's table persists between calls within one test, so a second Export reuses what
    // the first left in it.
    std::string Export(const TBitmap& bitmap)
    {
        EXPECT_TRUE(NumberColours(bitmap, ColorTable));
        TStringSink sink;
        EXPECT_TRUE(WriteCsv(bitmap, ColorTable, sink));
        return sink.Bytes;
    }
};

TEST_F(CsvExportTest, ThreeByTwoExampleIsSixteenBytes)
{
    const TPNGGraphic bitmap = Picture(3, 2, {kWhiteValue, kBlackValue, kWhiteValue, kBlackValue, kBlackValue, kRedValue});
    // By value, black 0 is 1, red 255 is 2 and white 0xFFFFFF is 3. That gives 3;1;3; and 1;1;2;,
    // each 8 bytes with its CRLF.
    EXPECT_EQ(Export(bitmap), "3;1;3;\r\n1;1;2;\r\n");
}

TEST_F(CsvExportTest, OneColourGivesOnesOnEveryLine)
{
    const TPNGGraphic bitmap = Picture(4, 3, std::vector<int32_t>(12, 0x123456));
    EXPECT_EQ(Export(bitmap), "1;1;1;1;\r\n1;1;1;1;\r\n1;1;1;1;\r\n");
    EXPECT_EQ(ColorTable.ColorCount(), 1);
}

TEST_F(CsvExportTest, SmallerValueIsOneEvenWhenMetLast)
{
    const TPNGGraphic bitmap = Picture(2, 1, {kWhiteValue, kBlackValue});
    // White comes first in the row, but black has the smaller value, so black is 1.
    EXPECT_EQ(Export(bitmap), "2;1;\r\n");
}

TEST_F(CsvExportTest, SecondExportWithoutResetGivesTheSameBytes)
{
    const TPNGGraphic bitmap = Picture(3, 2, {kWhiteValue, kBlackValue, kWhiteValue, kBlackValue, kBlackValue, kRedValue});
    const std::string first = Export(bitmap);
    EXPECT_EQ(Export(bitmap), first);
    EXPECT_EQ(ColorTable.ColorCount(), 3);
}

TEST_F(CsvExportTest, CancelledNumberingCompletesToTheSameNumbers)
{
    // Wide enough for several progress reports within one row.
    const int width = 200000;
    std::vector<int32_t> values(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        values[static_cast<std::size_t>(x)] = (width - x) % 1000;
    const TPNGGraphic bitmap = Picture(width, 1, values);

    int reports = 0;
    EXPECT_FALSE(NumberColours(bitmap, ColorTable, [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, width);
        EXPECT_LE(done, total);
        // The first report continues and the second cancels, so numbering stops with the table
        // partly filled.
        return ++reports < 2;
    }));
    EXPECT_EQ(reports, 2);
    // Exporting from the half-filled table must give the same text as exporting from a freshly
    // reset one.
    const std::string resumed = Export(bitmap);
    ColorTable.Reset();
    EXPECT_EQ(Export(bitmap), resumed);
}

TEST_F(CsvExportTest, CancelledWritingReportsIt)
{
    const TPNGGraphic bitmap = Picture(2, 2, {kWhiteValue, kBlackValue, kRedValue, kRedValue});
    ASSERT_TRUE(NumberColours(bitmap, ColorTable));
    TStringSink sink;
    // Cancelling at the first report makes WriteCsv return false.
    EXPECT_FALSE(WriteCsv(bitmap, ColorTable, sink, [](int64_t, int64_t) { return false; }));
}

TEST_F(CsvExportTest, RowWiderThanAProgressStepEndsOnce)
{
    const int width = 70000;
    std::vector<int32_t> values(static_cast<std::size_t>(width) * 2, kBlackValue);
    values.back() = kWhiteValue;
    const TPNGGraphic bitmap = Picture(width, 2, values);
    std::string row;
    for (int x = 0; x < width; ++x)
        row += "1;";
    // Both rows span more than one progress step, yet each ends in exactly one CRLF. The white
    // pixel has the larger value, so it is 2.
    EXPECT_EQ(Export(bitmap), row + "\r\n" + row.substr(0, row.size() - 2) + "2;\r\n");
}

// Checks a long output as it streams in, so it never needs to be held.
class ExpectedSink : public TByteSink {
public:
    // nextLine appends the next expected line to the string it is given. It is called only when a
    // byte arrives and the current line is used up, which includes the very first byte.
    explicit ExpectedSink(std::function<void(std::string&)> nextLine) : fNextLine(std::move(nextLine)) {}
    void Write(const char* data, std::size_t size) override
    {
        // Blocks counts Write calls. At the first wrong byte a mismatch is counted and the rest of
        // that block is skipped.
        Blocks++;
        for (std::size_t i = 0; i < size; ++i) {
            if (fPosition == fExpected.size()) {
                fExpected.clear();
                fPosition = 0;
                fNextLine(fExpected);
            }
            if (data[i] != fExpected[fPosition++]) {
                ++Mismatches;
                return;
            }
        }
    }
    // True when the last expected line has been matched to its end, meaning the output stopped on
    // a line boundary.
    bool AtLineEnd() const { return fPosition == fExpected.size(); }
    int Mismatches = 0;
    int Blocks = 0;

private:
    std::function<void(std::string&)> fNextLine;
    std::string fExpected;
    std::size_t fPosition = 0;
};

TEST(DecimalTextTest, EveryLengthAndEveryDigit)
{
    // Numbers of every length, with zeros and nines inside, and each length's ends.
    for (uint32_t n = 1, power = 1; n < 100000000; n = n * 3 + n % 7, power = std::min(power * 10, 10000000u)) {
        // Each n yields n itself, n raised to end in 9, the current power of ten and the all-nines
        // number below the next power. For example, n = 16 with power 100 gives 16, 19, 100 and
        // 999.
        for (const uint32_t m : {n, n + 9 - n % 10, power, power * 10 - 1}) {
            char text[16];
            std::memset(text, 'x', sizeof text);
            const char* end = AppendCell(text, m);
            // AppendCell writes the digits and a ';' and returns the end, so the text must equal
            // std::to_string plus ';'.
            ASSERT_EQ(std::string(text, static_cast<std::size_t>(end - text)), std::to_string(m) + ";");
        }
    }

    // Edge values: zero, the largest 24-bit colour and one past it, the largest uint32_t, and
    // values around each power of ten up to 10^8.
    std::vector<uint32_t> numbers{0, 16777215, 16777216, 4294967295u};
    for (uint32_t power = 1; power <= 100000000; power *= 10)
        for (const uint32_t n : {power - 1, power, power + 1, power * 9 + power / 2, power * 2 + 34})
            numbers.push_back(n);
    for (uint32_t n = 0; n < 20000; n += 7)
        numbers.push_back(n * 131);
    for (const uint32_t n : numbers) {
        char text[16];
        // FormatDecimal fills backwards so its digits end at the buffer's end, and returns where
        // they start.
        char* start = FormatDecimal(n, text + sizeof text);
        ASSERT_EQ(std::string(start, text + sizeof text), std::to_string(n));
        ASSERT_EQ(static_cast<std::size_t>(DecimalDigits(n)), std::to_string(n).size()) << n;
    }
}

TEST_F(CsvExportTest, HalfAMillionColoursStreamInBlocks)
{
    // Every colour distinct, the largest value first, so the numbers run
    // down to 1 and need the sort; the text spans several blocks.
    const int side = 700;
    // 700 * 700 gives 490000 distinct values, written largest first. Pixel i then gets number
    // count - i, and the sort must reverse the order in which they were met.
    const int32_t count = side * side;
    TBitmap32 picture(side, side);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = count - 1 - i;
        uint8_t* pixel = picture.Bits() + static_cast<std::size_t>(i) * 4;
        pixel[kRed] = static_cast<uint8_t>(value);
        pixel[kGreen] = static_cast<uint8_t>(value >> 8);
        pixel[kBlue] = static_cast<uint8_t>(value >> 16);
    }
    TPNGGraphic bitmap;
    bitmap.AssignPicture32(picture);
    picture = TBitmap32();

    ASSERT_TRUE(NumberColours(bitmap, ColorTable));
    ASSERT_EQ(ColorTable.ColorCount(), count);
    int y = 0;
    // Builds row y's expected text on demand: cell x holds count - (y * side + x), running from
    // 490000 down to 1 over the picture.
    ExpectedSink sink([&](std::string& line) {
        for (int x = 0; x < side; ++x)
            line += std::to_string(count - (y * side + x)) + ";";
        line += "\r\n";
        ++y;
    });
    ASSERT_TRUE(WriteCsv(bitmap, ColorTable, sink));
    EXPECT_EQ(sink.Mismatches, 0);
    EXPECT_EQ(y, side);
    EXPECT_TRUE(sink.AtLineEnd());
    // More than one Write call shows the text went out in several blocks.
    EXPECT_GT(sink.Blocks, 1);
}

// Big enough for several bands of rows, formatted on two threads.
TPNGGraphic ManyColouredPicture()
{
    const int width = 1000;
    const int height = 600;
    std::vector<int32_t> values(static_cast<std::size_t>(width) * height);
    // Multiplying the index by a large odd constant and keeping 24 bits scatters the values,
    // giving many distinct colours across 600000 pixels.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int32_t>((i * 2654435761u) & 0xFFFFFF);
    return Picture(width, height, values);
}

TEST_F(CsvExportTest, CancelOrFailureAmidTheBandsEndsTheSecondPass)
{
    const TPNGGraphic bitmap = ManyColouredPicture();
    ASSERT_TRUE(NumberColours(bitmap, ColorTable));
    TStringSink sink;
    int reports = 0;
    int64_t lastDone = 0;
    // done must rise and total must equal the pixel count; the second report cancels.
    EXPECT_FALSE(WriteCsv(bitmap, ColorTable, sink, [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, int64_t{1000} * 600);
        EXPECT_GT(done, lastDone);
        lastDone = done;
        return ++reports < 2;
    }));
    EXPECT_EQ(reports, 2);
    // The kept output must end in CRLF. If it were empty, rfind would give npos and npos + 2 would
    // wrap to 1, so this also requires at least one band to have been written.
    EXPECT_EQ(sink.Bytes.size(), sink.Bytes.rfind("\r\n") + 2) << "only whole bands are written";

    class TFailingSink : public TByteSink {
    public:
        void Write(const char*, std::size_t) override { throw std::runtime_error("disk full"); }
    } failing;
    // A sink that throws carries the exception out of WriteCsv.
    EXPECT_THROW(WriteCsv(bitmap, ColorTable, failing), std::runtime_error);

    // Whatever the threads did before, a complete pass gives the whole text.
    TStringSink complete;
    ASSERT_TRUE(WriteCsv(bitmap, ColorTable, complete));
    // The cancelled output must be a prefix of the complete text, which has all 600 lines.
    EXPECT_EQ(complete.Bytes.compare(0, sink.Bytes.size(), sink.Bytes), 0);
    EXPECT_EQ(std::count(complete.Bytes.begin(), complete.Bytes.end(), '\n'), 600);
}

// The table and the key worked out from the pixel read alone, pixel by
// pixel, as the numbering rules state them.
std::pair<std::string, std::string> TableAndKeyOfEveryPixel(const TBitmap& bitmap)
{
    // std::map orders the values, so numbering in map order numbers colours by value from 1, and
    // the pixel counts come along with them.
    std::map<int32_t, int64_t> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            ++pixels[bitmap.Pixels(x, y)];
    std::map<int32_t, int> numbers;
    std::string key;
    for (const auto& [value, count] : pixels) {
        const int number = static_cast<int>(numbers.size()) + 1;
        numbers[value] = number;
        char colour[8];
        // The low byte is printed first, so value 255 shows as #FF0000.
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", value & 255, value >> 8 & 255, value >> 16 & 255);
        key += std::to_string(number) + ";" + colour + ";" + std::to_string(count) + "\r\n";
    }
    std::string table;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x)
            table += std::to_string(numbers[bitmap.Pixels(x, y)]) + ";";
        table += "\r\n";
    }
    return {table, key};
}

// Pictures of runs in which most rows repeat the one above, among them the
// first rows of the second and third band of rows that the table is
// written in, in every way the bitmap holds pixels.
TEST_F(CsvExportTest, RunsAndRepeatedRowsGiveWhatEveryPixelGives)
{
    constexpr uint32_t kWidth = 1500;
    constexpr uint32_t kHeight = 400;
    // 2^18 / 1500 is 174, so the second and third bands start at rows 174 and 348.
    constexpr uint32_t kBandRows = (1 << 18) / kWidth;
    const std::pair<const char*, testing::TBytes> palette{"PLTE", testing::PaletteData(256)};
    const struct {
        uint8_t bitDepth, colorType;
        TPixelFormat format;
    } cases[] = {{8, 2, pf24bit}, {8, 3, pf8bit}, {8, 6, pf32bit}, {1, 0, pf1bit}};
    for (const auto& c : cases) {
        testing::TSampleImage samples{kWidth, kHeight, c.bitDepth, c.colorType, {}};
        std::mt19937 random(c.colorType);
        for (uint32_t y = 0; y < kHeight; ++y) {
            // Rows that are not a multiple of 4 copy the row above. Row 174 is not a multiple of
            // 4, but 348 is, so it needs its own condition for both band starts to repeat.
            if (y % 4 != 0 || y == 2 * kBandRows) {
                samples.samples.insert(samples.samples.end(), samples.samples.end() - kWidth * samples.Channels(),
                                       samples.samples.end());
                continue;
            }
            for (uint32_t x = 0; x < kWidth;) {
                // Runs of 1 to 60 pixels, clipped at the row's end, use one of 12 colours. Their
                // samples are reduced modulo 2^bitDepth, so 1-bit grey gets only 0 or 1, and with
                // alpha the colours get 0, 127 or 254.
                const uint32_t run = std::min<uint32_t>(1 + random() % 60, kWidth - x);
                const uint32_t colour = random() % 12;
                std::vector<uint16_t> pixel;
                for (int channel = 0; channel < samples.Channels(); ++channel)
                    pixel.push_back(static_cast<uint16_t>((colour * (37 + 50 * channel) + channel) % (1u << c.bitDepth)));
                if (c.colorType == 6)
                    pixel[3] = static_cast<uint16_t>(colour % 3 * 127);
                for (uint32_t i = 0; i < run; ++i, ++x)
                    samples.samples.insert(samples.samples.end(), pixel.begin(), pixel.end());
            }
        }
        // Only the indexed case gets a PLTE chunk.
        const TPNGGraphic bitmap = testing::DecodedPicture(samples, c.colorType == 3 ? std::vector{palette} : std::vector<std::pair<const char*, testing::TBytes>>{});
        ASSERT_EQ(bitmap.PixelFormat(), c.format);
        // The decoder must have marked both band starts as repeats, so the repeated-row path is
        // what runs there.
        ASSERT_TRUE(bitmap.RepeatsRowAbove(kBandRows) && bitmap.RepeatsRowAbove(2 * kBandRows));
        const auto [table, key] = TableAndKeyOfEveryPixel(bitmap);
        // The fixture table serves every case, so it is reset between them.
        ColorTable.Reset();
        EXPECT_EQ(Export(bitmap), table) << "format " << c.format;
        TStringSink legend;
        WriteLegend(TNumberedTable(bitmap, ColorTable), legend);
        EXPECT_EQ(legend.Bytes, key) << "format " << c.format;

        // Reduced, every cell holds the reduced number of its own.
        TReducedNumbering numbering;
        // Own number n maps to n % 3 + 1: 1 to 2, 2 to 3 and 3 to 1, over three reduced colours.
        for (int32_t own = 1; own <= ColorTable.ColorCount(); ++own)
            numbering.numberOf.push_back(own % 3 + 1);
        numbering.colours.resize(3);
        numbering.pixels.resize(3);
        std::string reducedTable;
        // Rewrites the reference table: separators are copied, and each run of digits with own
        // number n becomes numberOf[n - 1]. Setting i = end - 1 lets the loop's increment land on
        // the separator.
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::size_t end = table.find_first_of(";\r\n", i);
            if (end == i) {
                reducedTable += table[i];
                continue;
            }
            reducedTable += std::to_string(numbering.numberOf[std::stoul(table.substr(i, end - i)) - 1]);
            i = end - 1;
        }
        TNumberedTable reduced(bitmap, ColorTable);
        reduced.Reduce(std::move(numbering));
        TStringSink reducedCsv;
        ASSERT_TRUE(TCsvTableWriter().WriteTo(reduced, reducedCsv, {}));
        EXPECT_EQ(reducedCsv.Bytes, reducedTable) << "format " << c.format;
    }
}

TEST_F(CsvExportTest, LegendListsEveryNumberWithItsColourAndPixels)
{
    const TPNGGraphic bitmap = Picture(5, 1, {0x0A0B0C, kWhiteValue, kRedValue, 0x00FF00, kWhiteValue});
    ASSERT_TRUE(NumberColours(bitmap, ColorTable));
    TStringSink sink;
    WriteLegend(TNumberedTable(bitmap, ColorTable), sink);
    // By value, 255 is 1 and prints #FF0000, and 0x00FF00 is 2. 0x0A0B0C is 3 and prints #0C0B0A,
    // low byte first. White, met twice, is 4 with count 2.
    EXPECT_EQ(sink.Bytes, "1;#FF0000;1\r\n2;#00FF00;1\r\n3;#0C0B0A;1\r\n4;#FFFFFF;2\r\n");
}

} // namespace
} // namespace pix
