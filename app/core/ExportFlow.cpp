/*
 * Runs the window's save button from the work bitmap to a committed table. It numbers the bitmap's
 * colours into the shared ColorTable, asks the save dialog for a name and a colour option, and
 * reads a palette file when the option takes one. It then reduces through TChosenTable and writes
 * with the writer that the chosen name's extension picks. A cancel in a dialog or a progress
 * window returns before anything is committed, and each pass's progress window closes when its
 * unique_ptr leaves scope.
 */
#include "app/core/ColourOptions.h"
#include "app/core/Conversion.h"
#include "app/core/Messages.h"
#include "app/core/TableKinds.h"
#include "app/core/WindowFlows.h"
#include "app/core/WindowState.h"
#include "colours/NumberedTable.h"
#include "colours/Numbering.h"
#include "colours/PaletteFile.h"
#include "colours/WorkbookExport.h"
#include "graphics/PngGraphic.h"
#include "platform/FileNames.h"
#include "platform/OutputFile.h"

namespace pix {

namespace {

TExportProgress Reporting(TPassProgress& progress)
{
    // The lambda holds the progress window by reference, so it is used only while that window's
    // unique_ptr is alive.
    return [&progress](int64_t done, int64_t total) { return progress.Report(done, total); };
}

// The colours of the option chosen, with its palette file read where it
// takes one; nothing when the palette dialog is cancelled.
std::optional<TColourChoice> ChosenColours(TWindowFrontEnd& frontEnd, std::size_t place)
{
    const TColourOption& option = ColourOptionAt(place);
    TColourChoice colours;
    colours.Count = option.Count;
    if (option.FromPaletteFile) {
        const std::optional<std::string> paletteFile = frontEnd.RunPaletteDialog();
        if (!paletteFile)
            return std::nullopt;
        colours.Palette = ReadPaletteFile(*paletteFile);
    }
    return colours;
}

} // namespace

void RunExportFlow(TWindowFrontEnd& frontEnd)
{
    if (!ImageLoaded)
        return;
    // The picture's extension is replaced by the default kind's, for example "cat.png" to
    // "cat.csv", and the result is stored back in the shared name.
    ImageFileName = NameOfKind(ImageFileName, DefaultTableKind());
    const TPNGGraphic& bitmap = frontEnd.WorkBitmap();
    {
        // The braces close the numbering's progress window before the save dialog opens.
        const std::unique_ptr<TPassProgress> progress = frontEnd.ShowProgress(kNumberingProgress);
        if (!NumberColours(bitmap, ColorTable, Reporting(*progress)))
            return;
    }

    const std::optional<TSaveChoice> chosen =
        frontEnd.RunSaveDialog(DialogFolder(FolderPart(ImageFileName)), FilePart(ImageFileName));
    if (!chosen)
        return;
    const std::optional<TColourChoice> colours = ChosenColours(frontEnd, chosen->Colours);
    if (!colours)
        return;

    // The numbered table over the bitmap and ColorTable lives only for this export; table refers
    // to it and may reduce it.
    TNumberedTable own(bitmap, ColorTable);
    TChosenTable table(own);
    if (colours->Reduces()) {
        const std::unique_ptr<TPassProgress> progress = frontEnd.ShowProgress(kReducingProgress);
        if (!table.Choose(*colours, Reporting(*progress)))
            return;
    }
    const std::unique_ptr<TPassProgress> progress = frontEnd.ShowProgress(kWritingProgress);
    // The kind of table follows the chosen name, whose extension the save
    // dialog's type has set.
    const TTableWriter& writer = KindOfName(chosen->FileName).Writer;
    std::unique_ptr<TReplacementFile> file;
    try {
        file = WriteTable(table.Table(), chosen->FileName, writer, Reporting(*progress));
    } catch (const EWorkbookColourLimit& failure) {
        throw EWorkbookColourLimit(std::string(failure.what()) + "; choose fewer under \"" + kColoursLabel + "\"");
    }
    // A cancelled write returns no file, so the chosen name keeps its old contents.
    if (file)
        file->Commit();
}

} // namespace pix
