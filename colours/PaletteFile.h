#pragma once

#include "colours/ColourReduction.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pix {

// A palette file that cannot be used: "Palette file "<name>", line N: ...".
class EPaletteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most colours and bytes a palette file may have: the colours any
// thread, bead or paint range has, many times over, with long names.
constexpr int kMostPaletteColours = 65536;
// A name is a thread's, a bead's or a paint's, and fits a key's column.
constexpr std::size_t kLongestPaletteName = 255;
constexpr uint64_t kLargestPaletteFile = 16 << 20;

// The colours of a palette file, in the file's order, with their names:
//  - a GIMP palette ("GIMP Palette", then "R G B name" lines);
//  - a list of "#RRGGBB" or "RRGGBB", one a line, a name after it allowed;
//  - CSV (fields split by ";", "," or tabs, double quotes allowed) with a
//    hex field or red, green and blue fields: by the names of a first line
//    (r/red, g/green, b/blue, hex/rgb/colour/color/code; name/description/
//    label for the name), else the field that starts with "#", or three
//    fields in a row that are numbers from 0 to 255, or a field of six hex
//    digits; the name is the first other field that is not a number;
//  - pixcsv's own key, "NUMBER;#RRGGBB;COUNT" and an optional name, which
//    may be a number (a thread's number is its name).
// Empty lines and lines starting with "//" or with a "#" that starts no
// colour are skipped.
std::vector<TNamedColour> ParsePalette(std::string_view text, const std::string& fileName);

// The same, read from the file (UTF-8 name); the size is checked first.
std::vector<TNamedColour> ReadPaletteFile(const std::string& fileName);

} // namespace pix
