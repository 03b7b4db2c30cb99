// The reduction of one picture, for the quality and speed scripts beside
// it until the converters have the options:
//   reduce_picture INPUT.png OUTPUT.ppm (--colours N | --palette FILE) [--dither]
// writes the reduced picture as a binary PPM and prints, on standard error,
// the seconds of loading and numbering and of the reduction itself, and
// the reduction's processor seconds, which a loaded machine changes less.

#include "app/core/Conversion.h"
#include "colours/ColorTable.h"
#include "colours/ColourReduction.h"
#include "colours/CsvExport.h"
#include "colours/ErrorDiffusion.h"
#include "colours/NumberedTable.h"
#include "colours/PaletteFile.h"
#include "graphics/PngGraphic.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // An input, an output and one option with its value make four arguments at least; 2 marks a
    // usage error.
    if (argc < 5) {
        std::fprintf(stderr, "usage: reduce_picture INPUT.png OUTPUT.ppm (--colours N | --palette FILE) [--dither]\n");
        return 2;
    }
    int count = 0;
    std::vector<pix::TNamedColour> palette;
    bool dither = false;
    // Options start after the two paths; a later option replaces an earlier one of its kind, and
    // an unknown option or one lacking its value is skipped, leaving count 0 and the palette
    // empty.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--colours") == 0 && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--palette") == 0 && i + 1 < argc)
            palette = pix::ReadPaletteFile(argv[++i]);
        else if (std::strcmp(argv[i], "--dither") == 0)
            dither = true;
    }
    using TClock = std::chrono::steady_clock;
    const auto start = TClock::now();
    pix::TPNGGraphic bitmap;
    pix::LoadPicture(argv[1], bitmap);
    pix::TColorTable table;
    pix::NumberColours(bitmap, table);
    const pix::TNumberedTable numbered(bitmap, table);
    const std::vector<int64_t>& counts = numbered.PixelCounts();
    const auto numberedAt = TClock::now();
    // std::clock counts the process's processor time, set beside the wall-clock times.
    const std::clock_t reductionStart = std::clock();

    std::vector<pix::TWeightedColour> colours;
    colours.reserve(counts.size());
    // Colour numbers start at 1, so number n's pixel count is counts[n - 1]: number 1 pairs
    // Entry(1) with counts[0].
    for (int32_t number = 1; number <= table.ColorCount(); ++number)
        colours.push_back({table.Entry(number), counts[static_cast<std::size_t>(number) - 1]});
    // value() throws std::bad_optional_access when the reduction gives no result, which ends the
    // program.
    const pix::TReducedColours reduced = pix::ReduceColours(colours, count, palette).value();
    const auto reducedAt = TClock::now();
    const double reductionProcessor = static_cast<double>(std::clock() - reductionStart) / CLOCKS_PER_SEC;

    const int width = bitmap.Width();
    std::vector<int32_t> row(static_cast<std::size_t>(width));
    std::vector<int32_t> numbers(static_cast<std::size_t>(width));
    std::vector<int> entries(static_cast<std::size_t>(width));
    std::vector<int32_t> reducedValues;
    for (const pix::TNamedColour& entry : reduced.colours)
        reducedValues.push_back(entry.colour);
    pix::TErrorDiffusion diffusion(reducedValues, width);
    std::FILE* out = std::fopen(argv[2], "wb");
    // Binary PPM: the P6 mark, width and height, the largest sample 255, then three bytes per
    // pixel, row after row.
    std::fprintf(out, "P6\n%d %d\n255\n", width, bitmap.Height());
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < bitmap.Height(); ++y) {
        bitmap.ReadColours(0, y, width, row.data());
        // With dithering, error diffusion chooses each pixel's entry from its own colour, carrying
        // the error over the row width; without it, the pixel's colour number, from 1, selects its
        // entry through entryOf.
        if (dither) {
            diffusion.Row(row.data(), entries.data());
        } else {
            numbered.ReadNumbers(0, y, width, numbers.data());
            for (int x = 0; x < width; ++x)
                entries[static_cast<std::size_t>(x)] = reduced.entryOf[static_cast<std::size_t>(numbers[static_cast<std::size_t>(x)]) - 1];
        }
        for (int x = 0; x < width; ++x) {
            const int32_t value = reduced.colours[static_cast<std::size_t>(entries[static_cast<std::size_t>(x)])].colour;
            // The low byte is written first as red, then green and blue: a value 0x00FF80 gives
            // the bytes 0x80, 0xFF, 0x00.
            bytes[3 * static_cast<std::size_t>(x)] = static_cast<unsigned char>(value & 0xFF);
            bytes[3 * static_cast<std::size_t>(x) + 1] = static_cast<unsigned char>(value >> 8 & 0xFF);
            bytes[3 * static_cast<std::size_t>(x) + 2] = static_cast<unsigned char>(value >> 16 & 0xFF);
        }
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    std::fclose(out);
    const auto end = TClock::now();
    const auto seconds = [](TClock::duration d) { return std::chrono::duration<double>(d).count(); };
    // The first interval covers loading and numbering, the second the reduction, the last the
    // writing of the file.
    std::fprintf(stderr, "colours %zu reduced %zu numbering %.3f s reduction %.3f s (processor %.3f s) writing %.3f s\n",
                 colours.size(), reduced.colours.size(), seconds(numberedAt - start), seconds(reducedAt - numberedAt),
                 reductionProcessor, seconds(end - reducedAt));
    return 0;
}
