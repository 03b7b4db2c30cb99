/*
 * Runs ParsePalette over text in each layout it accepts and checks the colours and names it
 * returns, in file order. It then checks that bad text throws EPaletteError with a message naming
 * the file and the line, and that ReadPaletteFile refuses a file over kLargestPaletteFile by its
 * size. Colours pack with red in the low byte, as kRed shows.
 */
#include "colours/PaletteFile.h"

#include "platform/InputFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pix {
namespace {

constexpr int32_t kRed = 0x0000FF;
// Red sits in the low byte, so the text #008080 packs as 0x808000.
constexpr int32_t kTeal = 0x808000; // #008080
constexpr int32_t kPeach = 0xB4DCFF; // #FFDCB4

struct TExpected {
    int32_t colour;
    std::string name;
};

// Parses under the file name "p" and compares entry by entry in file order; a count mismatch stops
// the check before any indexing.
void ExpectPalette(const std::string& text, const std::vector<TExpected>& expected)
{
    const std::vector<TNamedColour> palette = ParsePalette(text, "p");
    ASSERT_EQ(palette.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(palette[i].colour, expected[i].colour) << text;
        EXPECT_EQ(palette[i].name, expected[i].name) << text;
    }
}

// The name threads.csv is the one every expected message quotes; returning without a throw counts
// as a failure.
void ExpectFailure(const std::string& text, const std::string& message)
{
    try {
        ParsePalette(text, "threads.csv");
        ADD_FAILURE() << "no failure for " << text.substr(0, 80);
    } catch (const EPaletteError& error) {
        EXPECT_EQ(error.what(), message);
    }
}

TEST(PaletteFile, EveryFormat)
{
    // The GIMP header lines give no colour. A name may follow the numbers after a tab or spaces
    // and keeps its inner spaces, and a row with no name gets an empty one.
    ExpectPalette("GIMP Palette\nName: Threads\nColumns: 4\n#\n255   0   0\tRed\n  0 128 128 Dark teal 2\n255 220 180\n",
                  {{kRed, "Red"}, {kTeal, "Dark teal 2"}, {kPeach, ""}});
    // CRLF line ends, the # line with words, the blank line and the // line give no colour, while
    // both #FF0000 and bare hex do.
    ExpectPalette("\xEF\xBB\xBF# my beads\r\n#FF0000\r\nff0000 Red again\r\n\r\n008080\r\n// end\r\n",
                  {{kRed, ""}, {kRed, "Red again"}, {kTeal, ""}});
    ExpectPalette("Floss,Description,Red,Green,Blue\n321,Red,255,0,0\nB5200,\"Teal, dark\",0,128,128\n",
                  {{kRed, "Red"}, {kTeal, "Teal, dark"}});
    // Semicolons separate here, a doubled quote inside quotes stands for one, and an empty first
    // field leaves the name empty.
    ExpectPalette("name;hex\n\"Say \"\"red\"\"\";#ff0000\n;008080\n", {{kRed, "Say \"red\""}, {kTeal, ""}});
    ExpectPalette("310,Black,0,0,0\n666,Bright red,255,0,0\n", {{0, "Black"}, {kRed, "Bright red"}});
    ExpectPalette("Cherry\t#FF0000\nTeal\t008080\n", {{kRed, "Cherry"}, {kTeal, "Teal"}});
    // pixcsv's key, with and without the name field.
    ExpectPalette("1;#000000;3\r\n2;#FF0000;1;Червоний\r\n3;#008080;2;310\r\n4;#FF0000;1;\"Red; bright\"\r\n",
                  {{0, ""}, {kRed, "Червоний"}, {kTeal, "310"}, {kRed, "Red; bright"}});
}

TEST(PaletteFile, BadFilesNameTheFileAndTheLine)
{
    const std::string start = "Palette file \"threads.csv\", line ";
    ExpectFailure("#FF0000\nred\n", start + "2: no colour (#RRGGBB, RRGGBB, or red, green and blue from 0 to 255).");
    ExpectFailure("#FF0000\n256,0,0\n", start + "2: no colour (#RRGGBB, RRGGBB, or red, green and blue from 0 to 255).");
    ExpectFailure("GIMP Palette\n255 0\n", start + "2: no colour (red, green and blue from 0 to 255).");
    ExpectFailure("1,255,0,0\n", start + "1: more than three numbers in a row; name the columns in a first line (red, green, blue).");
    ExpectFailure("\"Red,#FF0000\n", start + "1: a quotation mark is not closed.");
    ExpectFailure("#FF0000 Red\xC0\xAF\n", start + "1: the name is not UTF-8 text.");
    ExpectFailure("#FF0000;\"Red\x01\"\n", start + "1: the name is not UTF-8 text.");
    ExpectFailure("#FF0000;" + std::string(256, 'r') + "\n", start + "1: the name is longer than 255 bytes.");
    ExpectFailure("", "Palette file \"threads.csv\" holds no colour.");
    ExpectFailure("GIMP Palette\nName: nothing\n", "Palette file \"threads.csv\" holds no colour.");
    // There are kMostPaletteColours + 1 lines of 8 bytes each, so the failure falls on the last
    // line; cutting those 8 bytes leaves exactly kMostPaletteColours, which parse.
    std::string many;
    for (int i = 0; i <= kMostPaletteColours; ++i)
        many += "#123456\n";
    ExpectFailure(many, start + std::to_string(kMostPaletteColours + 1) + ": more than 65536 colours.");
    many.resize(many.size() - 8);
    EXPECT_EQ(ParsePalette(many, "p").size(), static_cast<std::size_t>(kMostPaletteColours));
}

class PaletteFileRead : public testing::TFolderTest {
protected:
    PaletteFileRead() : TFolderTest("palette") {}
};

TEST_F(PaletteFileRead, TheSizeIsCheckedBeforeReading)
{
    const std::string path = testing::Utf8(fFolder / "big.gpl");
    testing::WriteFile(fFolder / "big.gpl", std::string_view("#FF0000\n"));
    EXPECT_EQ(ReadPaletteFile(path).size(), 1u);
    // resize_file pads the one-line file with zero bytes to one past kLargestPaletteFile, and the
    // expected message is about size, not content.
    std::filesystem::resize_file(fFolder / "big.gpl", kLargestPaletteFile + 1);
    try {
        ReadPaletteFile(path);
        ADD_FAILURE() << "a palette file beyond the limit was read";
    } catch (const EPaletteError& error) {
        EXPECT_EQ(error.what(), "Palette file \"" + path + "\" is larger than 16 MiB.");
    }
    // A missing file fails at opening, with EFOpenError rather than EPaletteError.
    EXPECT_THROW(ReadPaletteFile(testing::Utf8(fFolder / "missing.gpl")), EFOpenError);
}

} // namespace
} // namespace pix
