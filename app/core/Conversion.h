#pragma once

// The way of a picture from its file to a table, one pipeline for the
// window's export and for pixcsv:
//
//   PNG file --read--> image object (chunks, image buffer)
//            --drawn into--> work bitmap
//            --first pass, sort--> colour table: a numbered table
//            [--fewer colours, per distinct colour (ColourReduction.h)-->
//             the same table through a lookup, or, dithered, the numbered
//             table of a dithered copy]
//            --table writer of the kind (TableKinds.h)--> replacement file
//            --commit--> the chosen file
//
// The state stays with each caller (the window keeps its image object and
// colour table for its life; pixcsv makes new ones for every input); the
// steps are these for both.

#include "colours/ColourReduction.h"
#include "colours/TableWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace pix {

class TColorTable;
class TDitheredPicture;
class TNumberedTable;
class TPNGGraphic;
class TPngImage;

// The colours a table is made of: all of the picture's, the default; or at
// most Count of them, chosen for the picture; or the CIEDE2000-nearest
// colours of a palette, the best Count of it when both are given. With
// Dither each pixel takes one by error diffusion instead of each colour
// its nearest.
struct TColourChoice {
    int Count = 0;
    std::vector<TNamedColour> Palette;
    bool Dither = false;

    bool Reduces() const { return Count > 0 || !Palette.empty(); }
};

// The table of a picture for a choice of colours: its own numbered table,
// reduced through a lookup when asked, or the table of a dithered copy of
// the picture, which this object then holds.
class TChosenTable {
public:
    explicit TChosenTable(TNumberedTable& own);
    ~TChosenTable();

    // Applies the choice, progress told of the reduction and, dithered, of
    // the copy and its numbering; false when cancelled.
    bool Choose(const TColourChoice& choice, const TExportProgress& progress);
    const TNumberedTable& Table() const;

private:
    TNumberedTable& fOwn;
    std::unique_ptr<TDitheredPicture> fDithered;
    std::unique_ptr<TColorTable> fDitheredColours;
    std::unique_ptr<TNumberedTable> fDitheredTable;
};

// Reads a PNG file into image, a new image object, and draws it into bitmap.
void LoadPicture(const std::string& fileName, TPngImage& image, TPNGGraphic& bitmap);
// The same with an image object that goes once drawn, since the passes need
// only the bitmap.
void LoadPicture(const std::string& fileName, TPNGGraphic& bitmap);

// The table written by writer beside fileName, the writer's limits checked
// before the file is touched. The caller commits, so that a table and its
// key can be put in place together; nothing when cancelled.
std::unique_ptr<TReplacementFile> WriteTable(const TNumberedTable& table, const std::string& fileName,
                                             const TTableWriter& writer, const TExportProgress& progress);

} // namespace pix
