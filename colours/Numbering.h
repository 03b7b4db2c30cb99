#pragma once

#include "colours/TableWriter.h"

namespace pix {

class TBitmap;
class TColorTable;

// First pass of an export: enters the colour value of every pixel, rows top
// to bottom, into the table (which is not reset first), then sorts it.
// Returns false when cancelled; the table then holds some of the colours,
// sorted or not, which a later complete pass turns into the same numbering.
bool NumberColours(const TBitmap& bitmap, TColorTable& table, const TExportProgress& progress = {});

// Whether a second thread pays for a pass over the bitmap: smaller pictures
// are done before it would have started.
bool HelperPays(const TBitmap& bitmap);

} // namespace pix
