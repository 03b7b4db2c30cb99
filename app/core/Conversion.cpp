/*
 * Carries a picture from its PNG file to a written table. LoadPicture reads the file and draws it
 * into a bitmap. TChosenTable applies a TColourChoice to a numbered table built on that bitmap,
 * and WriteTable hands the chosen table to a writer inside a replacement file, which the caller
 * commits. TChosenTable only refers to the caller's numbered table. It owns what dithering makes:
 * the dithered copy, its colour table and its numbered table.
 */
#include "app/core/Conversion.h"

#include "colours/ColorTable.h"
#include "colours/ErrorDiffusion.h"
#include "colours/NumberedTable.h"
#include "colours/Numbering.h"
#include "graphics/PngGraphic.h"
#include "platform/OutputFile.h"
#include "png/PngImage.h"

#include <unordered_map>

namespace pix {

void LoadPicture(const std::string& fileName, TPngImage& image, TPNGGraphic& bitmap)
{
    image.LoadFromFile(fileName);
    bitmap.Assign(image);
}

void LoadPicture(const std::string& fileName, TPNGGraphic& bitmap)
{
    TPngImage image;
    LoadPicture(fileName, image, bitmap);
}

std::unique_ptr<TReplacementFile> WriteTable(const TNumberedTable& table, const std::string& fileName,
                                             const TTableWriter& writer, const TExportProgress& progress)
{
    writer.CheckLimits(table);
    auto file = std::make_unique<TReplacementFile>(fileName);
    // On a cancelled write the replacement file is dropped without being committed, and the caller
    // gets nothing.
    if (!writer.Write(table, *file, progress))
        return nullptr;
    return file;
}

TChosenTable::TChosenTable(TNumberedTable& own)
    : fOwn(own)
{
}

TChosenTable::~TChosenTable() = default;

bool TChosenTable::Choose(const TColourChoice& choice, const TExportProgress& progress)
{
    // A choice that reduces nothing leaves the table as it is, so Table() goes on returning fOwn.
    if (!choice.Reduces())
        return true;
    const std::vector<int64_t>& pixels = fOwn.PixelCounts();
    std::vector<TWeightedColour> colours;
    colours.reserve(pixels.size());
    // Numbers run from 1 to ColourCount, while PixelCounts is indexed from 0: number 1's count is
    // pixels[0].
    for (int32_t number = 1; number <= fOwn.ColourCount(); ++number)
        colours.push_back({fOwn.ColourOf(number), pixels[static_cast<std::size_t>(number) - 1]});
    // Progress is split into parts. Without dithering, the reduction is the whole pass. With it,
    // the reduction, the dithered copy and its numbering each take one part of three.
    const int parts = choice.Dither ? 3 : 1;
    const std::optional<TReducedColours> reduced =
        ReduceColours(colours, choice.Count, choice.Palette, ProgressPart(progress, 0, parts));
    if (!reduced)
        return false;
    if (!choice.Dither) {
        // Without dithering, the caller's own table is renumbered through the lookup from its
        // colours to the reduced ones, so fOwn itself changes.
        fOwn.Reduce(NumberReducedColours(*reduced, pixels));
        return true;
    }
    std::vector<int32_t> values;
    for (const TNamedColour& colour : reduced->colours)
        values.push_back(colour.colour);
    fDithered = std::make_unique<TDitheredPicture>();
    fDitheredColours = std::make_unique<TColorTable>();
    if (!fDithered->Make(fOwn.Bitmap(), values, ProgressPart(progress, 1, parts))
        || !NumberColours(*fDithered, *fDitheredColours, ProgressPart(progress, 2, parts)))
        return false;
    // The dithered copy is numbered afresh, so its numbers need not match those of fOwn.
    fDitheredTable = std::make_unique<TNumberedTable>(*fDithered, *fDitheredColours);
    // Each number's name: that of the first reduced colour of its value.
    std::unordered_map<int32_t, std::string> nameOfValue;
    for (const TNamedColour& colour : reduced->colours)
        nameOfValue.emplace(colour.colour, colour.name);
    std::vector<std::string> names;
    for (int32_t number = 1; number <= fDitheredTable->ColourCount(); ++number)
        names.push_back(nameOfValue[fDitheredTable->ColourOf(number)]);
    fDitheredTable->SetNames(std::move(names));
    return true;
}

const TNumberedTable& TChosenTable::Table() const
{
    // The dithered table once Choose has dithered; otherwise the caller's table, reduced or not.
    return fDitheredTable ? *fDitheredTable : fOwn;
}

} // namespace pix
