#pragma once

#include "colours/NearestColour.h"
#include "colours/TableWriter.h"
#include "graphics/Bitmap.h"

#include <cstdint>
#include <vector>

namespace pix {

// Dithering by error diffusion, the one step of a reduction that works per
// pixel: each pixel takes the CIEDE2000-nearest reduced colour of its own
// colour plus the error carried to it, and passes its own error on in
// CIELAB, 7/16 to the next pixel of its row and 3/16, 5/16, 1/16 to the
// three below (Floyd and Steinberg), rows taken in alternate directions.
class TErrorDiffusion {
public:
    TErrorDiffusion(const std::vector<int32_t>& reducedColours, int width);

    // The next row, top to bottom: for each of width colour values the
    // index of its reduced colour.
    void Row(const int32_t* colours, int* reduced);

private:
    std::vector<TLab> fLabs;
    TNearestColour fNearest;
    int fWidth;
    bool fLeftToRight = true;
    // Errors carried into this row and the next, one pixel of margin at
    // each end.
    std::vector<TLab> fThisRow;
    std::vector<TLab> fNextRow;
};

// A picture dithered to reduced colours: a 24-bit bitmap of its size whose
// every pixel is one of them, by error diffusion from its pixels. The
// numbering then takes it like any picture.
class TDitheredPicture : public TBitmap {
public:
    // Makes the pixels, rows top to bottom, progress told of the pixels
    // done; false when cancelled.
    bool Make(const TBitmap& picture, const std::vector<int32_t>& reducedColours, const TExportProgress& progress);
};

} // namespace pix
