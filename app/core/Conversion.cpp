#include "app/core/Conversion.h"

#include "graphics/PngGraphic.h"
#include "platform/OutputFile.h"
#include "png/PngImage.h"

namespace pix {

void LoadPicture(const std::string& fileName, TPNGGraphic& bitmap)
{
    TPngImage image;
    image.LoadFromFile(fileName);
    bitmap.Assign(image);
}

std::unique_ptr<TReplacementFile> WriteTable(const TNumberedTable& table, const std::string& fileName,
                                             const TTableWriter& writer, const TExportProgress& progress)
{
    writer.CheckLimits(table);
    auto file = std::make_unique<TReplacementFile>(fileName);
    if (!writer.Write(table, *file, progress))
        return nullptr;
    return file;
}

} // namespace pix
