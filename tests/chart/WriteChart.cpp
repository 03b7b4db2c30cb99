// Writes the chart of a PNG picture, as pixcsv will once the chart is one of
// its kinds of table; the read-back test runs it.
//   write_chart [--letter] [--black-and-white] INPUT.png OUTPUT.pdf
// Exit status 0, or 1 with the failure on standard error.

#include "colours/ChartExport.h"
#include "colours/ColorTable.h"
#include "colours/CsvExport.h"
#include "colours/NumberedTable.h"
#include "graphics/PngGraphic.h"
#include "platform/OutputFile.h"
#include "png/PngImage.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    pix::TChartOptions options;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "--letter") == 0)
            options.Paper = pix::TPaper::Letter;
        else if (std::strcmp(argv[i], "--black-and-white") == 0)
            options.BlackAndWhite = true;
    }
    if (argc - i != 2) {
        std::cerr << "usage: write_chart [--letter] [--black-and-white] INPUT.png OUTPUT.pdf\n";
        return 2;
    }
    try {
        pix::TPngImage image;
        image.LoadFromFile(argv[i]);
        pix::TPNGGraphic bitmap;
        bitmap.Assign(image);
        pix::TColorTable colours;
        pix::NumberColours(bitmap, colours);
        const pix::TNumberedTable table(bitmap, colours);
        const pix::TChartTableWriter writer(options);
        writer.CheckLimits(table);
        pix::TReplacementFile file(argv[i + 1]);
        writer.Write(table, file, {});
        file.Commit();
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
    return 0;
}
