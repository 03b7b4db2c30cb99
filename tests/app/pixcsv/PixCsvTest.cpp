/*
 * Runs pixcsv in-process through the PixCsvTest fixture and checks its results. Run takes the
 * argument list and returns one of the kPixCsv exit codes. Each test then looks at the files left
 * in fFolder, the table sent to fStdout, and the texts in fErr and fOut. Input and output names go
 * through In, so they land in fFolder beside the example.png that every test finds there. The
 * tests cover the default and named outputs, the legend, colour reduction and palettes, failures,
 * workbook limits, interrupts and wrong command lines.
 */
#include "tests/app/pixcsv/PixCsvFixture.h"

#include "app/core/TableKinds.h"
#include "tests/support/SystemTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace pix::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(PixCsvTest, WritesBesideTheInputByDefault)
{
    // With no -o, the output name comes from the input's, and a successful run writes nothing to
    // standard error.
    EXPECT_EQ(Run({In("example.png")}), kPixCsvDone);
    EXPECT_EQ(ReadFile(fFolder / "example.csv"), kExampleCsv);
    EXPECT_EQ(fErr.str(), "");
}

TEST_F(PixCsvTest, WritesToTheNamedOutputOrStandardOutput)
{
    // -o takes any name, whatever its extension, and "-" as its value sends the table to standard
    // output instead.
    EXPECT_EQ(Run({"-o", In("table.txt"), In("example.png")}), kPixCsvDone);
    EXPECT_EQ(ReadFile(fFolder / "table.txt"), kExampleCsv);
    EXPECT_EQ(Run({"--output=-", In("example.png")}), kPixCsvDone);
    EXPECT_EQ(fStdout.Bytes, kExampleCsv);
    // Neither run wrote the default name beside the input, because -o overrides it in both cases.
    EXPECT_FALSE(fs::exists(fFolder / "example.csv"));
}

TEST_F(PixCsvTest, LegendGivesTheColourOfEveryNumber)
{
    // Each legend line is number;#RRGGBB;pixel count. The counts 3 + 1 + 2 add up to the example's
    // 6 pixels.
    EXPECT_EQ(Run({"-q", "--legend", In("key.csv"), "-o", "-", In("example.png")}), kPixCsvDone);
    EXPECT_EQ(ReadFile(fFolder / "key.csv"), "1;#000000;3\r\n2;#FF0000;1\r\n3;#FFFFFF;2\r\n");
    EXPECT_EQ(fStdout.Bytes, kExampleCsv);
}

// Fewer colours are numbered by the same rule: a picture of N colours or
// fewer keeps its bytes; a palette's nearest colours carry their names
// into the key, and the key read back as a palette gives the same table.
TEST_F(PixCsvTest, FewerColoursNumberedByTheSameRule)
{
    // Adds a legend file and standard output to the given options, and returns the table followed
    // by the key, so one comparison checks both.
    const auto convert = [&](std::vector<std::string> options) {
        options.insert(options.end(), {"--legend", In("key.csv"), "-o", "-", In("example.png")});
        EXPECT_EQ(Run(options), kPixCsvDone) << fErr.str();
        return fStdout.Bytes + ReadFile(fFolder / "key.csv");
    };
    // Asking for as many colours as the picture has leaves the table byte for byte as it was.
    EXPECT_EQ(convert({"--colours", "3"}), std::string(kExampleCsv) + "1;#000000;3\r\n2;#FF0000;1\r\n3;#FFFFFF;2\r\n");
    // Red goes with the whites: their mean as CIELAB sees it.
    EXPECT_EQ(convert({"--colours", "2"}), "2;1;2;\r\n1;1;2;\r\n1;#000000;3\r\n2;#FFBFAA;3\r\n");
    // Each GIMP palette line is red, green, blue and a name, and that name becomes the key's
    // fourth field.
    WriteFile(fFolder / "threads.gpl", "GIMP Palette\n255 255 255 Blanc\n200 0 0 321\n20 20 20 310\n");
    const std::string threads = "3;2;3;\r\n2;2;1;\r\n1;#C80000;1;321\r\n2;#141414;3;310\r\n3;#FFFFFF;2;Blanc\r\n";
    EXPECT_EQ(convert({"--palette", In("threads.gpl")}), threads);
    // The key just written is read back as a palette and must give the same table and key.
    fs::copy_file(fFolder / "key.csv", fFolder / "again.csv");
    EXPECT_EQ(convert({"--palette", In("again.csv")}), threads);
    // The best two of the palette: red is nearer white than the black.
    EXPECT_EQ(convert({"--palette", In("threads.gpl"), "--colours", "2"}),
              "2;1;2;\r\n1;1;2;\r\n1;#141414;3;310\r\n2;#FFFFFF;3;Blanc\r\n");
    // Dithered, the red pixel passes its difference on and takes white.
    WriteFile(fFolder / "bw.txt", "#000000 noir\n#FFFFFF\n");
    // A palette colour without a name gets no fourth field at all, while "noir" keeps its name.
    EXPECT_EQ(convert({"--palette", In("bw.txt"), "--dither"}), "2;1;2;\r\n1;1;2;\r\n1;#000000;3;noir\r\n2;#FFFFFF;3\r\n");
}

TEST_F(PixCsvTest, PaletteThatCannotBeReadConvertsNothing)
{
    WriteFile(fFolder / "bad.txt", "#FF0000\nxx\n");
    EXPECT_EQ(Run({"--palette", In("bad.txt"), In("example.png")}), kPixCsvFailed);
    EXPECT_EQ(fErr.str(), "pixcsv: Palette file \"" + In("bad.txt")
                              + "\", line 2: no colour (#RRGGBB, RRGGBB, or red, green and blue from 0 to 255).\n");
    // The palette is checked before any picture is converted, so no table appears.
    EXPECT_FALSE(fs::exists(fFolder / "example.csv"));
}

TEST_F(PixCsvTest, FailedInputIsReportedAndTheOthersStillConverted)
{
    TBytes corrupt = ExamplePng();
    corrupt[20] ^= 0x40; // inside IHDR: its CRC no longer matches
    WriteFile(fFolder / "corrupt.png", corrupt);
    WriteFile(fFolder / "corrupt.csv", "previous");
    WriteFile(fFolder / "other.png", ExamplePng());

    // One input is missing and one is corrupt. The run as a whole reports failure, but each input
    // is handled on its own.
    EXPECT_EQ(Run({In("missing.png"), In("corrupt.png"), In("other.png")}), kPixCsvFailed);
    EXPECT_EQ(fErr.str(),
              "pixcsv: " + In("missing.png") + ": Cannot open file \"" + In("missing.png")
                  + "\". " + MissingFileText() + ".\n"
                  "pixcsv: " + In("corrupt.png") + ": This \"Portable Network Graphics\" image is not valid because "
                  "it contains invalid pieces of data (crc error)\n"); // ")" takes no full stop
    EXPECT_FALSE(fs::exists(fFolder / "missing.csv"));
    // The failed picture's earlier table stays as it was and is not overwritten.
    EXPECT_EQ(ReadFile(fFolder / "corrupt.csv"), "previous");
    EXPECT_EQ(ReadFile(fFolder / "other.csv"), kExampleCsv);
}

TEST_F(PixCsvTest, PictureThatCannotBeDrawnWritesNothing)
{
    // This is a 2 x 1 palette picture whose PLTE has one entry (3 bytes). Its only row is filter 0
    // followed by the indices 0 and 4, and index 4 has no entry.
    TPngWriter writer;
    writer.Signature()
        .IHDR(2, 1, 8, 3)
        .Chunk("PLTE", {1, 2, 3})
        .Chunk("tRNS", {9, 9})
        .IDAT(ZlibCompress({0, 0, 4}))
        .IEND();
    // The failed picture gets no palette.csv either, not even an empty one.
    WriteFile(fFolder / "palette.png", writer.Bytes());
    EXPECT_EQ(Run({In("palette.png")}), kPixCsvFailed);
    EXPECT_EQ(fErr.str(), "pixcsv: " + In("palette.png") + ": There is no such palette entry.\n");
    EXPECT_FALSE(fs::exists(fFolder / "palette.csv"));
}

// A workbook as the output name asks (its own reader checks what it holds),
// or, for a batch, beside every input.
TEST_F(PixCsvTest, WorkbookFollowsTheOutputsExtension)
{
    fs::copy_file(fFolder / "example.png", fFolder / "second.png");
    // With --xlsx and two inputs, each input gets its own workbook beside it.
    EXPECT_EQ(Run({"--xlsx", In("example.png"), In("second.png")}), kPixCsvDone);
    // An upper-case extension still chooses the workbook kind.
    EXPECT_EQ(Run({"-o", In("named.XLSX"), In("example.png")}), kPixCsvDone);
    EXPECT_EQ(fErr.str(), "");
    const std::string workbook = ReadFile(fFolder / "example.xlsx");
    // The workbook is a ZIP file, which begins with the bytes "PK".
    EXPECT_EQ(workbook.substr(0, 2), "PK");
    // Workbooks made from the same pixels under different names are equal byte for byte.
    EXPECT_TRUE(ReadFile(fFolder / "second.xlsx") == workbook);
    EXPECT_TRUE(ReadFile(fFolder / "named.XLSX") == workbook);
    // Only the inputs and the three workbooks remain, with no CSV and no temporary file.
    EXPECT_EQ(FolderEntries(fFolder),
              SortedNames({"example.png", "example.xlsx", "named.XLSX", "second.png", "second.xlsx"}));
}

// Every kind of the list but the default has an option that derives the
// name, and an output name with its extension asks for it.
TEST_F(PixCsvTest, EveryKindOfTableHasItsOptionAndItsExtension)
{
    // subspan(1) skips the first kind, which is the default. Each other kind's option is "--"
    // followed by its key.
    for (const TTableKind& kind : TableKinds().subspan(1)) {
        const std::string option = "--" + std::string(kind.Key());
        EXPECT_EQ(Run({option, In("example.png")}), kPixCsvDone) << option;
        EXPECT_EQ(Run({"-o", In(std::string("named") + kind.Extension), In("example.png")}), kPixCsvDone) << option;
        const std::string derived = ReadFile(fFolder / NameOfKind("example.png", kind));
        // Every other kind writes something different from the CSV, while the option and the
        // extension give the same file.
        EXPECT_NE(derived, kExampleCsv) << option;
        EXPECT_TRUE(derived == ReadFile(fFolder / (std::string("named") + kind.Extension))) << option;
    }
}

TEST_F(PixCsvTest, PictureBeyondAWorkbooksLimitsFailsBeforeAnythingIsWritten)
{
    // This gray picture is 16385 pixels wide and one row high, one column more than a workbook
    // holds.
    WriteFile(fFolder / "wide.png", EncodePng(TSampleImage{16385, 1, 8, 0, std::vector<uint16_t>(16385)}, false));
    WriteFile(fFolder / "wide.xlsx", "previous");
    // The limit is checked before anything is written. The old workbook stays, and the legend
    // key.csv is not created.
    EXPECT_EQ(Run({"--xlsx", "--legend", In("key.csv"), In("wide.png")}), kPixCsvFailed);
    EXPECT_EQ(fErr.str(), "pixcsv: " + In("wide.png")
                              + ": A workbook holds at most 16384 columns; the picture is 16385 pixels wide.\n");
    EXPECT_EQ(ReadFile(fFolder / "wide.xlsx"), "previous");
    EXPECT_EQ(FolderEntries(fFolder), SortedNames({"example.png", "wide.png", "wide.xlsx"}));
    // The same picture converts to CSV without trouble.
    EXPECT_EQ(Run({In("wide.png")}), kPixCsvDone) << "the CSV has no such limit";

    // Too many colours: the message says how to have fewer, and they fit.
    TSampleImage colourful{256, 250, 8, 2, {}};
    // Pixel i gets (i & 0xFF, i >> 8, 7). With i >> 8 running from 0 to 249, all 256 x 250 = 64000
    // colours differ.
    for (uint32_t i = 0; i < colourful.width * colourful.height; ++i)
        colourful.samples.insert(colourful.samples.end(), {uint16_t(i & 0xFF), uint16_t(i >> 8), 7});
    WriteFile(fFolder / "colourful.png", EncodePng(colourful, false));
    EXPECT_EQ(Run({"--xlsx", In("colourful.png")}), kPixCsvFailed);
    EXPECT_EQ(fErr.str(), "pixcsv: " + In("colourful.png")
                              + ": A workbook holds at most 63998 colours, one cell format each; the picture has "
                                "64000; fewer with --colours 63998 or less.\n");
    // Reducing to 256 colours brings the picture under the 63998 limit.
    EXPECT_EQ(Run({"--xlsx", "--colours", "256", In("colourful.png")}), kPixCsvDone);
}

TEST_F(PixCsvTest, InterruptLeavesNoOutput)
{
    // Setting the flag before Run makes it stop as an interrupt would, so no table is left.
    fInterrupted = 1;
    EXPECT_EQ(Run({In("example.png")}), kPixCsvInterrupted);
    EXPECT_FALSE(fs::exists(fFolder / "example.csv"));
}

// A wrong command line, together with the problem text expected on the first line of standard
// error.
struct UsageCase {
    std::vector<std::string> arguments;
    const char* problem;
};

// Gives each parameterised case its problem text as its name in test output.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.problem;
}

class PixCsvUsageTest : public PixCsvTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PixCsvUsageTest, WrongCommandLineShowsUsageAndExitsTwo)
{
    EXPECT_EQ(Run(GetParam().arguments), kPixCsvUsage);
    // When fErr has no newline, find returns npos and substr keeps the whole text.
    EXPECT_EQ(fErr.str().substr(0, fErr.str().find('\n')), std::string("pixcsv: ") + GetParam().problem);
    EXPECT_NE(fErr.str().find("usage: pixcsv"), std::string::npos);
    // The usage text goes only to standard error.
    EXPECT_EQ(fOut.str(), "");
}

// "+8" is rejected even though it reads as a number, and 0 and 65537 fall just outside 1 to 65536.
INSTANTIATE_TEST_SUITE_P(Cases, PixCsvUsageTest,
    ::testing::Values(UsageCase{{}, "no input file"}, UsageCase{{"-q"}, "no input file"},
                      UsageCase{{"-x", "a.png"}, "unknown option -x"},
                      UsageCase{{"a.png", "-o"}, "option -o needs a value"},
                      UsageCase{{"-o", "t.csv", "a.png", "b.png"}, "-o and --legend take one input only"},
                      UsageCase{{"--legend", "k.csv", "a.png", "b.png"}, "-o and --legend take one input only"},
                      UsageCase{{"-o", "-", "--legend", "-", "a.png"},
                                "the table and the legend cannot both go to standard output"},
                      UsageCase{{"--xlsx", "-o", "-", "a.png"}, "a workbook needs a file, not standard output"},
                      UsageCase{{"--xlsx", "-o", "t.xlsx", "a.png"},
                                "--xlsx and -o both name the output; give one of them"},
                      UsageCase{{"--colours", "0", "a.png"}, "--colours takes a number from 1 to 65536"},
                      UsageCase{{"--colours=65537", "a.png"}, "--colours takes a number from 1 to 65536"},
                      UsageCase{{"--colours", "+8", "a.png"}, "--colours takes a number from 1 to 65536"},
                      UsageCase{{"--dither", "a.png"}, "--dither needs --colours or --palette"},
                      UsageCase{{"--paper", "A4", "a.png"}, "--paper and --black-and-white are for charts (.pdf) only"},
                      UsageCase{{"--black-and-white", "-o", "t.xlsx", "a.png"},
                                "--paper and --black-and-white are for charts (.pdf) only"},
                      UsageCase{{"--pdf", "--paper", "A5", "a.png"}, "--paper takes A4 or Letter"}));

TEST_F(PixCsvTest, HelpAndVersionGoToStandardOutput)
{
    EXPECT_EQ(Run({"--help"}), kPixCsvDone);
    // Help must begin with the usage line and must go to standard output.
    EXPECT_EQ(fOut.str().rfind("usage: pixcsv [-o OUTPUT | --xlsx | --pdf]", 0), 0u);
    EXPECT_EQ(Run({"--version"}), kPixCsvDone);
    // fOut holds exactly the version line after two runs, so each Run starts with empty streams.
    EXPECT_EQ(fOut.str(), "pixcsv " PIXELIZER_VERSION "\n");
}

TEST_F(PixCsvTest, DoubleDashEndsOptions)
{
    // After "--" the name "-q.png" is an input, not the quiet option.
    fs::copy_file(fFolder / "example.png", fFolder / "-q.png");
    const fs::path previous = fs::current_path();
    // The relative name works only from inside fFolder. The previous folder is restored right
    // after Run, so later tests keep their paths.
    fs::current_path(fFolder);
    const int status = Run({"--", "-q.png"});
    fs::current_path(previous);
    EXPECT_EQ(status, kPixCsvDone);
    EXPECT_EQ(ReadFile(fFolder / "-q.csv"), kExampleCsv);
}

} // namespace
} // namespace pix::testing
