// Image data: the IDAT stream across chunks, filters, row orders and every
// row converter, checked against the samples written and against libpng.

#include "png/PngErrors.h"
#include "png/PngImage.h"
#include "tests/png/ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace pix {
namespace {

using namespace testing;

// Builds a whole file around a compressed stream the caller already made, so tests can alter the
// bytes or choose the IDAT split points; by default the stream goes out as the writer splits it.
TBytes FileWithStream(const TSampleImage& s, bool adam7, const TBytes& stream, const std::vector<size_t>& splits = {})
{
    return TPngWriter()
        .Signature()
        .IHDR(s.width, s.height, s.bitDepth, s.colorType, adam7)
        .IDAT(stream, splits)
        .IEND()
        .Bytes();
}

struct TFormat {
    // IHDR colour type and bit depth, in that order, so brace lists in this file read {type,
    // depth}.
    uint8_t colorType, bitDepth;
};

// Every pair the reader accepts, including 16-bit palette indexes.
constexpr TFormat kFormats[] = {
    {0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
    {3, 4}, {3, 8}, {3, 16}, {4, 8}, {4, 16}, {6, 8}, {6, 16},
};

using TSweepParam = std::tuple<TFormat, bool, TFilterChoice>;

// Names each parameter set as Type, Depth, Plain or Adam7, then Filter with the enum's integer,
// e.g. Type2Depth8Plain followed by the filter number, so a failing case shows its format in the
// test list.
std::string SweepName(const ::testing::TestParamInfo<TSweepParam>& info)
{
    const auto [format, adam7, filters] = info.param;
    return "Type" + std::to_string(format.colorType) + "Depth" + std::to_string(format.bitDepth) +
           (adam7 ? "Adam7" : "Plain") + "Filter" + std::to_string(static_cast<int>(filters));
}

class DecodeSweep : public ::testing::TestWithParam<TSweepParam> {};

// For each size, the reader's result is checked against the samples written; for formats libpng
// accepts, libpng's decode must first equal those samples and then the reader must match libpng.
TEST_P(DecodeSweep, StoresWhatTheSamplesPrescribe)
{
    const auto [format, adam7, filters] = GetParam();
    // Incremented per size, so every image in one parameter set gets different random samples
    // while the whole run stays reproducible.
    uint32_t seed = 1;
    // Odd sizes exercise partial bytes and Adam7 passes without columns or rows.
    for (auto [width, height] : {std::pair{1u, 1u}, {3u, 5u}, {9u, 7u}, {17u, 4u}, {2u, 11u}, {33u, 9u}}) {
        const TSampleImage samples = TSampleImage::Random(width, height, format.bitDepth, format.colorType, seed++);
        const TBytes file = EncodePng(samples, adam7, filters);
        TPngImage image;
        LoadBytes(image, file);
        EXPECT_EQ(CompareWithSamples(image, samples), "") << width << " x " << height;
        if (format.colorType == 3 && format.bitDepth == 16)
            continue; // outside the standard: libpng refuses it
        // ASSERT rather than EXPECT: if libpng cannot decode the file, dereferencing the oracle
        // below would be invalid.
        const std::optional<TSampleImage> oracle = DecodeWithLibpng(file);
        ASSERT_TRUE(oracle.has_value());
        EXPECT_EQ(oracle->samples, samples.samples) << "the test writer disagrees with libpng";
        EXPECT_EQ(CompareWithSamples(image, *oracle), "") << width << " x " << height;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, DecodeSweep,
    ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Bool(),
                       ::testing::Values(TFilterChoice::Cycle, TFilterChoice::Up, TFilterChoice::Paeth)),
    SweepName);

// Rows 1, 2 and 4 repeat the row above, so Up writes them as zeros; rows 3
// and 5 are Up rows that differ, whose row above was copied, not decoded.
TEST(ImageData, RowsThatRepeatTheOneAboveAreCopiedInEveryPlane)
{
    for (const TFormat format : kFormats) {
        TSampleImage samples = TSampleImage::Random(11, 6, format.bitDepth, format.colorType, 7);
        // Cast to a signed type so the products below can offset iterators without mixing signed
        // and unsigned arithmetic.
        const auto rowSamples = static_cast<std::ptrdiff_t>(samples.width) * samples.Channels();
        // Copying row y-1 onto y in this order makes rows 1 and 2 both equal row 0, and row 4
        // equal row 3.
        for (const int y : {1, 2, 4})
            std::copy_n(samples.samples.begin() + (y - 1) * rowSamples, rowSamples, samples.samples.begin() + y * rowSamples);
        for (const bool adam7 : {false, true}) {
            TPngImage image;
            LoadBytes(image, EncodePng(samples, adam7, TFilterChoice::Up));
            const std::string name = SweepName({{format, adam7, TFilterChoice::Up}, 0});
            EXPECT_EQ(CompareWithSamples(image, samples), "") << name;
            // With Adam7 the reader reports no repeated rows at all (six false entries); in plain
            // order exactly rows 1, 2 and 4 are marked.
            const std::vector<bool> repeated = adam7 ? std::vector<bool>(6) : std::vector<bool>{false, true, true, false, true, false};
            EXPECT_EQ(image.Header().RepeatedRows, repeated) << name;
        }
    }
}

TEST(ImageData, SplitsAnywhereInTheStreamDecodeTheSame)
{
    const TSampleImage samples = TSampleImage::Random(13, 11, 8, 2, 5);
    for (bool adam7 : {false, true}) {
        const TBytes stream = ZlibCompress(FilteredScanlines(samples, adam7));
        // Inside the 2-byte zlib header, chunks of length 0 first, in the
        // middle and last, and one chunk per byte.
        std::vector<std::vector<size_t>> splitSets = {{1}, {0, 0, 1, 2}, {2, 2, 2}, {stream.size()}, {}};
        // Splitting at every offset from 1 to size-1 puts each byte of the stream in its own
        // chunk.
        for (size_t at = 1; at < stream.size(); ++at)
            splitSets.back().push_back(at);
        for (const auto& splits : splitSets) {
            TPngImage image;
            LoadBytes(image, FileWithStream(samples, adam7, stream, splits));
            EXPECT_EQ(CompareWithSamples(image, samples), "") << splits.size() << " splits";
        }
    }
}

// Each pair here has no row converter; the reader must raise EPNGInvalidBitDepth with its standard
// message whether rows arrive in plain or Adam7 order.
TEST(ImageData, FormatsWithoutConverterFailInBothRowOrders)
{
    const TFormat invalid[] = {{4, 4}, {2, 4}, {0, 3}, {3, 5}, {6, 1}, {4, 2}, {2, 1}, {0, 32}, {6, 255}};
    for (const TFormat& f : invalid) {
        for (bool adam7 : {false, true}) {
            // The sample generator is capped at depth 16 so depths 32 and 255 can still produce
            // data, while IHDR below carries the raw depth under test.
            const TSampleImage samples = TSampleImage::Random(5, 3, std::min<uint8_t>(f.bitDepth, 16), f.colorType, 1);
            TPngImage image;
            const TLoadOutcome outcome = LoadOutcome(
                image, TPngWriter()
                           .Signature()
                           .IHDR(5, 3, f.bitDepth, f.colorType, adam7)
                           .IDAT(ZlibCompress(FilteredScanlines(samples, adam7)))
                           .IEND()
                           .Bytes());
            EXPECT_EQ(outcome.message, ExpectedMessage(typeid(EPNGInvalidBitDepth)))
                << int(f.colorType) << "/" << int(f.bitDepth);
            EXPECT_TRUE(outcome.kind == typeid(EPNGInvalidBitDepth));
        }
    }
}

// Built once on first use and shared by every failure case, so all cases start from the same
// header and compressed stream.
const TSampleFile& Small()
{
    static const TSampleFile file(6, 4, 8, 2, 9);
    return file;
}

// Drops the last count bytes; count must not exceed the size, or the iterator arithmetic runs
// before begin().
TBytes WithoutLast(const TBytes& bytes, size_t count)
{
    return TBytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(count));
}

class ImageDataFailure : public ::testing::TestWithParam<TFailure> {};

TEST_P(ImageDataFailure, RaisesTheKindWithItsMessage)
{
    ExpectFailure(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageDataFailure,
    ::testing::Values(
        TFailure{"EndBeforeImageComplete",
                 [] {
                     // Only the first 20 bytes of the stream are sent before IEND, so rows are
                     // still missing when the IDAT run ends.
                     const TBytes& s = Small().stream;
                     return Small().Start().IDAT(TBytes(s.begin(), s.begin() + 20)).IEND().Bytes();
                 },
                 typeid(EPNGMissingMultipleIDAT)},
        TFailure{"OtherChunkInsideTheRun",
                 [] {
                     // A tEXt chunk between the two halves ends the IDAT run after 20 bytes; the
                     // second IDAT does not continue it, so the result is the same kind as a short
                     // run.
                     const TBytes& s = Small().stream;
                     return Small().Start()
                         .Chunk("IDAT", TBytes(s.begin(), s.begin() + 20))
                         .Chunk("tEXt", {'a', 0, 'b'})
                         .Chunk("IDAT", TBytes(s.begin() + 20, s.end()))
                         .IEND()
                         .Bytes();
                 }, typeid(EPNGMissingMultipleIDAT)},
        TFailure{"ZlibStreamEndsEarly",
                 [] { return Small().Start().IDAT(ZlibCompress(TBytes(30, 0))).IEND().Bytes(); },
                 typeid(EPNGMissingMultipleIDAT)},
        // Ends after a whole IDAT chunk while rows are missing: no next chunk.
        TFailure{"FileEndsAfterAnIDATChunk",
                 [] {
                     const TBytes& s = Small().stream;
                     // No IEND follows, so the reader meets end of file where it expects the next
                     // chunk.
                     return Small().Start().Chunk("IDAT", TBytes(s.begin(), s.begin() + 20)).Bytes();
                 },
                 typeid(EPNGMissingMultipleIDAT)},
        // Block type 3 is reserved.
        TFailure{"InvalidBlockType", [] { return Small().Start().IDAT({0x78, 0x9C, 0x07, 0x00}).IEND().Bytes(); },
                 typeid(EPNGZLIBError), std::string(kZlibPrefix) + "data error (-3)"},
        TFailure{"WrongCheckValueInOneChunk",
                 [] {
                     const TBytes& s = Small().stream;
                     // Zeroing the last byte of the stream corrupts its checksum, which the reader
                     // does check when the data ends in the same chunk.
                     return Small().Start().IDAT(WithByte(s, s.size() - 1, 0)).IEND().Bytes();
                 },
                 typeid(EPNGZLIBError), std::string(kZlibPrefix) + "data error (-3)"},
        TFailure{"PresetDictionary",
                 [] { return Small().Start().IDAT({0x78, 0xBB, 0, 0, 0, 1, 1, 2, 3}).IEND().Bytes(); },
                 typeid(EPNGZLIBError), std::string(kZlibPrefix) + "need dictionary (2)"},
        TFailure{"WrongHeaderCheck", [] { return Small().Start().IDAT({0x78, 0x9D, 1, 2}).IEND().Bytes(); },
                 typeid(EPNGZLIBError), std::string(kZlibPrefix) + "data error (-3)"},
        TFailure{"LastIDATBadCrc",
                 [] { return Small().Start().ChunkWithCrc("IDAT", Small().stream, 1).IEND().Bytes(); },
                 typeid(EPngInvalidCRC)},
        TFailure{"MiddleIDATBadCrc",
                 [] {
                     const TBytes& s = Small().stream;
                     // The bad CRC is on the first of two chunks, so it must be caught before the
                     // run continues.
                     return Small().Start()
                         .ChunkWithCrc("IDAT", TBytes(s.begin(), s.begin() + 10), 1)
                         .Chunk("IDAT", TBytes(s.begin() + 10, s.end()))
                         .IEND()
                         .Bytes();
                 }, typeid(EPngInvalidCRC)},
        // The file ends inside the image data: decoding stops, the CRC fails.
        TFailure{"FileEndsInsideTheData",
                 [] { return WithoutLast(Small().Start().IDAT(Small().stream).Bytes(), 14); }, typeid(EPngInvalidCRC)},
        TFailure{"IDATLengthBeyondTheFile",
                 [] { return Small().Start().ChunkWithLength("IDAT", 0x10000000, Small().stream).IEND().Bytes(); },
                 typeid(EPngInvalidCRC)},
        TFailure{"IDATLengthOf2To31",
                 [] { return Small().Start().ChunkWithLength("IDAT", 0x80000000, Small().stream).IEND().Bytes(); },
                 typeid(EPngInvalidCRC)},
        TFailure{"NextIDATLengthOf2To31",
                 [] {
                     const TBytes& s = Small().stream;
                     return Small().Start()
                         .Chunk("IDAT", TBytes(s.begin(), s.begin() + 10))
                         .ChunkWithLength("IDAT", 0xFFFFFFFF, TBytes(s.begin() + 10, s.end()))
                         .IEND()
                         .Bytes();
                 }, typeid(EPngInvalidCRC)}),
    FailureName);

TEST(ImageData, EveryZlibResultHasItsText)
{
    // Codes -6 to 2 each map to prefixed text with the code in parentheses; code 0 gets no words,
    // only "(0)".
    const std::pair<int, const char*> texts[] = {
        {-6, "incompatible version (-6)"}, {-5, "buffer error (-5)"}, {-4, "insufficient memory (-4)"},
        {-3, "data error (-3)"},           {-2, "stream error (-2)"}, {-1, "file error (-1)"},
        {0, "(0)"},                        {1, "stream end (1)"},     {2, "need dictionary (2)"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(ZLibErrorText(code), kZlibPrefix + std::string(text));
}

// The split at size-4 puts the 4-byte zlib checksum in its own chunk; once the last row is decoded
// the reader stops, so a corrupt checksum there still loads.
TEST(ImageData, CheckValueBeyondTheLastRowIsNotExamined)
{
    const TBytes bad = WithByte(Small().stream, Small().stream.size() - 1, 0);
    TPngImage image;
    // The bad byte is in the trailing chunk, so this load is expected to succeed.
    LoadBytes(image, Small().Start().IDAT(bad, {bad.size() - 4}).IEND().Bytes());
    EXPECT_EQ(CompareWithSamples(image, Small().samples), "");
}

TEST(ImageData, LaterIDATRunIsSkippedUnchecked)
{
    // A second IDAT run after tEXt, with CRC values set by the test, is ignored rather than
    // decoded or checked.
    TPngImage image;
    LoadBytes(image, Small().Start()
                         .IDAT(Small().stream)
                         .Chunk("tEXt", {'a', 0, 'b'})
                         .ChunkWithCrc("IDAT", {1, 2, 3}, 0)
                         .ChunkWithCrc("IDAT", {}, 0)
                         .IEND()
                         .Bytes());
    EXPECT_EQ(CompareWithSamples(image, Small().samples), "");
    // The loaded chunk list holds four entries for this file.
    EXPECT_EQ(image.ChunkList().Count(), 4);
}

TEST(ImageData, LargeSingleChunkWithDataAfterTheStream)
{
    const TSampleImage samples = TSampleImage::Random(400, 300, 8, 6, 4);
    TBytes stream = ZlibCompress(FilteredScanlines(samples, false), 1);
    // Ensures the stream is large enough to exercise a single IDAT chunk well above 300000 bytes.
    ASSERT_GT(stream.size(), 300000u);
    // 5000 bytes after the end of the zlib stream but inside the same chunk; decoding must ignore
    // them.
    stream.insert(stream.end(), 5000, 0xAB);
    TPngImage image;
    LoadBytes(image, FileWithStream(samples, false, stream));
    EXPECT_EQ(CompareWithSamples(image, samples), "");
    // The trailing bytes are still covered by the chunk's CRC.
    const TBytes file = FileWithStream(samples, false, stream);
    // From the end: 12 bytes of empty IEND, 4 bytes of IDAT CRC, then 100 bytes back lands among
    // the trailing 0xAB bytes, so only the CRC can notice the change.
    EXPECT_TRUE(LoadOutcome(WithByte(file, file.size() - 12 - 4 - 100, 0)).kind == typeid(EPngInvalidCRC));
}

TEST(ImageData, FilterTypeFiveIsTakenAsItStands)
{
    TPngImage image;
    // Filter byte 5 is outside the defined range; the reader stores the following bytes unchanged,
    // 10, 20, 30 for three 8-bit grey pixels.
    LoadBytes(image, TPngWriter().Signature().IHDR(3, 1, 8, 0).IDAT(ZlibCompress({5, 10, 20, 30})).IEND().Bytes());
    EXPECT_EQ(image.Scanline(0)[0], 10);
    EXPECT_EQ(image.Scanline(0)[2], 30);
}

TEST(ImageData, OneByOneAdam7HasOneRowInPassOne)
{
    TPngImage image;
    // IHDR's last argument 1 selects Adam7; a 1 x 1 image has data only in pass 1: filter byte 0
    // then sample 77.
    LoadBytes(image, TPngWriter().Signature().IHDR(1, 1, 8, 0, 1).IDAT(ZlibCompress({0, 77})).IEND().Bytes());
    EXPECT_EQ(image.Scanline(0)[0], 77);
}

TEST(ImageData, FirstRowOfAnAdam7PassSeesZerosAbove)
{
    // 8 x 1: pass 1 holds pixel 0, pass 2 pixel 4, pass 4 pixels 2, 6,
    // pass 6 pixels 1, 3, 5, 7. Every row uses Up.
    TPngImage image;
    LoadBytes(image, TPngWriter()
                         .Signature()
                         .IHDR(8, 1, 8, 0, 1)
                         .IDAT(ZlibCompress({2, 10, 2, 14, 2, 12, 16, 2, 11, 13, 15, 17}))
                         .IEND()
                         .Bytes());
    const uint8_t* row = image.Scanline(0);
    EXPECT_EQ(TBytes(row, row + 8), (TBytes{10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST(ImageData, SixteenBitRGBKeepsHighBytesAndLowBytesApart)
{
    // Samples 0x12FF, 0x8000, 0x00FF as red, green, blue.
    TPngImage image;
    LoadBytes(image, TPngWriter()
                         .Signature()
                         .IHDR(1, 1, 16, 2)
                         .IDAT(ZlibCompress({0, 0x12, 0xFF, 0x80, 0x00, 0x00, 0xFF}))
                         .IEND()
                         .Bytes());
    // The main plane holds the high bytes in blue, green, red order: 0x00, 0x80, 0x12.
    EXPECT_EQ(TBytes(image.Scanline(0), image.Scanline(0) + 3), (TBytes{0x00, 0x80, 0x12}));
    // The extra plane holds the low bytes in the same reversed order: 0xFF, 0x00, 0xFF.
    EXPECT_EQ(TBytes(image.ExtraScanline(0), image.ExtraScanline(0) + 3), (TBytes{0xFF, 0x00, 0xFF}));
}

TEST(ImageData, TwoBitGreyBecomesNibblesOfFiveTimesTheSample)
{
    // Samples 3, 0, 1, 2 in one byte: 11 00 01 10.
    TPngImage image;
    LoadBytes(image, TPngWriter().Signature().IHDR(4, 1, 2, 0).IDAT(ZlibCompress({0, 0b11000110})).IEND().Bytes());
    // Traced: 3 x 5 = 15 and 0 x 5 = 0 give the nibbles of 0xF0; 1 x 5 = 5 and 2 x 5 = 10 give
    // 0x5A.
    EXPECT_EQ(image.Scanline(0)[0], 0xF0);
    EXPECT_EQ(image.Scanline(0)[1], 0x5A);
}

TEST(ImageData, BitsAfterTheLastPixelReachThePaddingOfPlainRowsOnly)
{
    // 3 x 1 at 1 bit: pixels 1, 0, 1 and five trailing bits set in the file.
    for (bool adam7 : {false, true}) {
        // Adam7: pass 1 pixel 0, pass 4 pixel 2, pass 6 pixel 1.
        const TBytes stream = adam7 ? TBytes{0, 0xFF, 0, 0xFF, 0, 0x7F} : TBytes{0, 0b10111111};
        TPngImage image;
        LoadBytes(image, TPngWriter().Signature().IHDR(3, 1, 1, 3, adam7).IDAT(ZlibCompress(stream)).IEND().Bytes());
        // Plain rows keep the file's byte whole, trailing bits included; Adam7 writes only the
        // three pixel bits, leaving 0b10100000.
        EXPECT_EQ(image.Scanline(0)[0], adam7 ? 0b10100000 : 0b10111111);
        EXPECT_EQ(image.Scanline(0)[1], 0);
    }
}

TEST(ImageData, GammaAfterTheImageDataChangesNoStoredValue)
{
    const TSampleImage samples = TSampleImage::Random(4, 4, 8, 2, 2);
    const TBytes stream = ZlibCompress(FilteredScanlines(samples, false));
    TPngImage before, after;
    LoadBytes(before, TPngWriter().Signature().IHDR(4, 4, 8, 2).Chunk("gAMA", BigEndianBytes(100000)).IDAT(stream).IEND().Bytes());
    LoadBytes(after, TPngWriter().Signature().IHDR(4, 4, 8, 2).IDAT(stream).Chunk("gAMA", BigEndianBytes(100000)).IEND().Bytes());
    // Scanline byte 0 is the blue sample of pixel (0, 0), channel 2. With gAMA before IDAT it
    // passes through the gamma table; with gAMA after IDAT it is stored raw.
    EXPECT_EQ(before.Scanline(0)[0], before.GammaTable[samples.Sample(0, 0, 2)]);
    EXPECT_EQ(after.Scanline(0)[0], samples.Sample(0, 0, 2));
}

TEST(ImageData, GammaIsAppliedToColourAndNotToGreyOrAlpha)
{
    for (uint8_t colorType : {0, 2, 4, 6}) {
        for (uint8_t depth : {8, 16}) {
            const TSampleImage samples = TSampleImage::Random(5, 3, depth, colorType, colorType + depth);
            TPngImage image;
            LoadBytes(image, TPngWriter()
                                 .Signature()
                                 .IHDR(5, 3, depth, colorType)
                                 .Chunk("gAMA", BigEndianBytes(50000))
                                 .IDAT(ZlibCompress(FilteredScanlines(samples, false)))
                                 .IEND()
                                 .Bytes());
            // Confirms this gAMA value gives a table that departs from identity at 128, so the
            // comparison below would notice gamma applied to the wrong planes.
            ASSERT_EQ(image.GammaTable[128], 136);
            EXPECT_EQ(CompareWithSamples(image, samples), "") << int(colorType) << "/" << int(depth);
        }
    }
}

TEST(ImageData, RowsAreBottomUpAndPaddedWithZeros)
{
    const TSampleImage samples = TSampleImage::Random(5, 3, 8, 2, 8);
    TPngImage image;
    LoadBytes(image, EncodePng(samples, true));
    const TChunkIHDR& header = image.Header();
    // Width 5 in 8-bit RGB needs 15 bytes per row; the stored row length is 16, leaving one
    // padding byte at index 15.
    ASSERT_EQ(header.BytesPerRow, 16u);
    for (uint32_t y = 0; y < 3; ++y) {
        // Row 0 is the last stored row: Scanline(y) points 16 x (2 - y) bytes past the start of
        // the image data.
        EXPECT_EQ(image.Scanline(y), header.ImageData() + (2 - y) * 16);
        EXPECT_EQ(image.Scanline(y)[15], 0);
    }
}

} // namespace
} // namespace pix
