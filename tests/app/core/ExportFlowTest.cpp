/*
 * Drives the window's load and export flows through the fake front end, where Load and Export
 * queue one dialog answer each and run the flow, then checks the dialogs seen, the bytes written
 * and the errors raised. Shared window state (ImageLoaded, ImageFileName) is reset by the
 * fixture's SetUp before each test. The parameterised suite builds small PNGs of many kinds with
 * TPngWriter and requires the window's table to equal, byte for byte, what RunPixCsv writes for
 * the same file.
 */
#include "tests/app/core/FlowFixture.h"

#include "app/core/ColourOptions.h"
#include "app/core/Messages.h"
#include "app/pixcsv/PixCsv.h"
#include "colours/PaletteFile.h"
#include "colours/WorkbookExport.h"
#include "platform/InOutError.h"
#include "tests/colours/StringSink.h"

#include <sstream>

namespace pix::testing {
namespace {

// With no picture loaded the export flow returns before showing any dialog, so Seen stays empty.
TEST_F(FlowTest, NothingLoadedNothingHappens)
{
    RunExportFlow(Front);
    EXPECT_TRUE(Front.Seen.empty());
}

// Seen[0] is the open dialog from Load and Seen[1] the save dialog, which proposes the picture's
// own folder and its stem with .csv; after the write ImageFileName is the chosen path.
TEST_F(FlowTest, SaveDialogProposesTheDerivedNameAndTheTableIsWritten)
{
    fs::create_directory(fFolder / "my.pics");
    WriteFile(fFolder / "my.pics" / "cat.png", ExamplePng());
    Load("my.pics/cat.png");
    Export("my.pics/cat.csv");
    ASSERT_EQ(Front.Seen.size(), 2u);
    const TDialogSeen& save = Front.Seen[1];
    EXPECT_EQ(save.kind, TDialogSeen::Save);
    EXPECT_EQ(save.folder, PathText("my.pics"));
    EXPECT_EQ(save.fileName, "cat.csv");
    EXPECT_EQ(ImageFileName, PathText("my.pics/cat.csv"));
    EXPECT_EQ(ReadFile(fFolder / "my.pics" / "cat.csv"), kExampleCsv);
}

// Seen[1] and Seen[2] are the two save dialogs: the proposal does not follow the name chosen the
// first time.
TEST_F(FlowTest, SecondExportProposesTheSameNameAndWritesTheSameBytes)
{
    WriteFile(fFolder / "cat.png", ExamplePng());
    Load("cat.png");
    Export("first.csv");
    Export("second.csv");
    EXPECT_EQ(Front.Seen[2].folder, Front.Seen[1].folder);
    EXPECT_EQ(Front.Seen[2].fileName, Front.Seen[1].fileName);
    EXPECT_EQ(ReadFile(fFolder / "second.csv"), kExampleCsv);
    EXPECT_EQ(ReadFile(fFolder / "first.csv"), kExampleCsv);
}

// A nullopt answer is a cancel; the proposed name set by Load stays in ImageFileName.
TEST_F(FlowTest, CancelledSaveWritesNothingAndKeepsTheDerivedName)
{
    WriteFile(fFolder / "cat.png", ExamplePng());
    Load("cat.png");
    Export(std::nullopt);
    EXPECT_FALSE(fs::exists(fFolder / "cat.csv"));
    EXPECT_EQ(ImageFileName, PathText("cat.csv"));
    EXPECT_TRUE(ImageLoaded);
}

// The target may be the very PNG that was loaded; it is overwritten with the table.
TEST_F(FlowTest, LoadedPictureItselfCanBeReplaced)
{
    WriteFile(fFolder / "cat.png", ExamplePng());
    Load("cat.png");
    Export("cat.png");
    EXPECT_EQ(ReadFile(fFolder / "cat.png"), kExampleCsv);
}

// Only read bits are left on the target, so the write fails with code 5; the old contents and the
// loaded picture survive, and a different target still works. FAIL runs only if Export returns
// without throwing.
TEST_F(FlowTest, ReadOnlyTargetIsDeniedKeptAndCanBeRetried)
{
    WriteFile(fFolder / "cat.png", ExamplePng());
    WriteFile(fFolder / "cat.csv", {'o', 'l', 'd'});
    fs::permissions(fFolder / "cat.csv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Load("cat.png");
    try {
        Export("cat.csv");
        FAIL() << "no failure";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_EQ(ReadFile(fFolder / "cat.csv"), "old");
    EXPECT_TRUE(ImageLoaded);
    Export("other.csv");
    EXPECT_EQ(ReadFile(fFolder / "other.csv"), kExampleCsv);
}

// The colours chosen beside the type reach the table as pixcsv's options
// would: a number of them, or a palette file picked after the save dialog,
// whose cancel writes nothing; a workbook of too many colours says where
// fewer are chosen.
TEST_F(FlowTest, ColoursChosenBesideTheTypeReduceTheTable)
{
    WriteFile(fFolder / "cat.png", ExamplePng());
    WriteFile(fFolder / "threads.gpl", "GIMP Palette\n255 255 255 Blanc\n20 20 20 310\n");
    Load("cat.png");
    // Runs pixcsv on the same picture with the given options, writing the table to "-", which goes
    // into the string sink.
    const auto converted = [&](std::vector<std::string> options) {
        TStringSink table;
        std::ostringstream out, err;
        TPixCsvStreams streams{table, out, err};
        options.insert(options.end(), {"-o", "-", PathText("cat.png")});
        EXPECT_EQ(RunPixCsv(options, streams), kPixCsvDone) << err.str();
        return table.Bytes;
    };
    // Index of the colour option with that label, or size() when no option has it.
    const auto place = [](const char* label) {
        for (std::size_t i = 0; i < ColourOptions().size(); ++i)
            if (std::string(ColourOptions()[i].Label) == label)
                return i;
        return ColourOptions().size();
    };
    Front.Colours = place("8");
    Export("eight.csv");
    EXPECT_EQ(ReadFile(fFolder / "eight.csv"), kExampleCsv) << "a picture of fewer colours keeps its own";

    // The save dialog's answer, then the palette dialog's.
    const auto exportWithPalette = [&](const std::string& name, const std::string& palette) {
        Front.Answers.push_back(PathText(name));
        Front.Answers.push_back(PathText(palette));
        RunExportFlow(Front);
    };
    // The palette choice makes the flow show a third dialog after the save dialog, answered from
    // the queue.
    Front.Colours = place(kPaletteFromFile);
    exportWithPalette("threads.csv", "threads.gpl");
    EXPECT_EQ(Front.Seen.back().kind, TDialogSeen::Palette);
    EXPECT_EQ(ReadFile(fFolder / "threads.csv"), converted({"--palette", PathText("threads.gpl")}));
    // Export queues only the save answer, so the palette dialog finds the queue empty and cancels.
    Export("cancelled.csv"); // no answer for the palette dialog: a cancel
    EXPECT_EQ(Front.Seen.back().kind, TDialogSeen::Palette);
    EXPECT_FALSE(fs::exists(fFolder / "cancelled.csv"));

    WriteFile(fFolder / "bad.gpl", "GIMP Palette\n255 255\n");
    try {
        exportWithPalette("bad.csv", "bad.gpl");
        FAIL() << "no failure";
    } catch (const EPaletteError& e) {
        EXPECT_EQ(std::string(e.what()), "Palette file \"" + PathText("bad.gpl")
                                             + "\", line 2: no colour (red, green and blue from 0 to 255).");
    }
    EXPECT_FALSE(fs::exists(fFolder / "bad.csv"));

    // Red is i & 0xFF and green i >> 8 (0 to 249), so each of the 256 × 250 = 64000 pixels is a
    // distinct colour, above the workbook limit of 63998 given in the message below.
    TSampleImage colourful{256, 250, 8, 2, {}};
    for (uint32_t i = 0; i < colourful.width * colourful.height; ++i)
        colourful.samples.insert(colourful.samples.end(), {uint16_t(i & 0xFF), uint16_t(i >> 8), 7});
    WriteFile(fFolder / "colourful.png", EncodePng(colourful, false));
    Load("colourful.png");
    Front.Colours = 0;
    try {
        Export("colourful.xlsx");
        FAIL() << "no failure";
    } catch (const EWorkbookColourLimit& e) {
        EXPECT_EQ(std::string(e.what()), "A workbook holds at most 63998 colours, one cell format each; the picture "
                                         "has 64000; choose fewer under \"Кольорів:\"");
    }
    Front.Colours = place("256");
    Export("colourful.xlsx");
    EXPECT_TRUE(fs::exists(fFolder / "colourful.xlsx"));
}

// An IHDR bit depth and colour type plus the extra chunks written between IHDR and IDAT.
struct KindCase {
    const char* name;
    uint8_t bitDepth;
    uint8_t colorType;
    std::vector<std::pair<const char*, TBytes>> chunks;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class SameAsPixCsvTest : public FlowTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SameAsPixCsvTest, WindowAndConverterWriteTheSameBytes)
{
    const KindCase& c = GetParam();
    // 17 × 9 random samples from seed 11; their filtered scanlines are zlib-compressed into a
    // single IDAT.
    const TSampleImage samples = TSampleImage::Random(17, 9, c.bitDepth, c.colorType, 11);
    TPngWriter writer;
    writer.Signature().IHDR(samples.width, samples.height, c.bitDepth, c.colorType);
    for (const auto& [type, data] : c.chunks)
        writer.Chunk(type, data);
    writer.IDAT(ZlibCompress(FilteredScanlines(samples, false))).IEND();
    WriteFile(fFolder / "picture.png", writer.Bytes());

    Load("picture.png");
    Export("window.csv");

    TStringSink converted;
    std::ostringstream out;
    std::ostringstream err;
    TPixCsvStreams streams{converted, out, err};
    EXPECT_EQ(RunPixCsv({"-o", "-", PathText("picture.png")}, streams), kPixCsvDone) << err.str();
    EXPECT_EQ(ReadFile(fFolder / "window.csv"), converted.Bytes);
    // At least two bytes per pixel, so two empty or truncated tables cannot pass as equal.
    EXPECT_GT(converted.Bytes.size(), 9u * 17 * 2);
}

// 16 RGB entries, 48 bytes of i * 37 truncated to a byte.
TBytes Palette16()
{
    TBytes data;
    for (int i = 0; i < 16 * 3; ++i)
        data.push_back(static_cast<uint8_t>(i * 37));
    return data;
}

// Grey at depths 1, 2 and 16, grey and palette transparency through tRNS, gamma, 16-bit RGB and
// both alpha types; each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Kinds, SameAsPixCsvTest,
    ::testing::Values(KindCase{"Grey1", 1, 0, {}}, KindCase{"Grey2", 2, 0, {}}, KindCase{"Grey16", 16, 0, {}},
                      KindCase{"GreyBitTransparent", 8, 0, {{"tRNS", {0, 7}}}},
                      KindCase{"Rgb8Gamma", 8, 2, {{"gAMA", BigEndianBytes(45455)}}}, KindCase{"Rgb16", 16, 2, {}},
                      KindCase{"Palette4", 4, 3, {{"PLTE", Palette16()}}},
                      KindCase{"PaletteBit", 4, 3, {{"PLTE", Palette16()}, {"tRNS", {255, 0}}}},
                      KindCase{"PalettePartial", 4, 3, {{"PLTE", Palette16()}, {"tRNS", {10, 200, 0, 90}}}},
                      KindCase{"GreyAlpha", 8, 4, {}}, KindCase{"RgbAlpha16", 16, 6, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pix::testing
