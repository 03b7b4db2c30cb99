// libFuzzer target: any bytes as a palette file. The parser either fails
// with its own message, naming the file and, for a line, its number, or
// gives 1 to kMostPaletteColours colours with names of at most
// kLongestPaletteName bytes and no control characters; a crash, a
// sanitizer report or a hang is a finding.

#include "colours/PaletteFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "palette finding: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto palette = pix::ParsePalette(text, "fuzz.gpl");
        Check(!palette.empty() && palette.size() <= static_cast<size_t>(pix::kMostPaletteColours), "colour count");
        for (const pix::TNamedColour& entry : palette) {
            Check(entry.colour >= 0 && entry.colour <= 0xFFFFFF, "colour value");
            Check(entry.name.size() <= pix::kLongestPaletteName, "name too long");
            for (const char c : entry.name)
                Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "control character in a name");
        }
    } catch (const pix::EPaletteError& error) {
        Check(std::string_view(error.what()).starts_with("Palette file \"fuzz.gpl\""), "message names no file");
    }
    return 0;
}
