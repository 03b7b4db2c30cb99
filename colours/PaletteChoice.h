#pragma once

#include "colours/Cielab.h"
#include "colours/TableWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pix {

// One of a picture's distinct colours and how many pixels have it.
struct TWeightedColour {
    int32_t colour;
    int64_t pixels;
};

// At most count colours standing for the weighted colours, whose CIELAB
// values labs holds in their order, chosen in CIELAB without randomness:
// median cut (the box with the largest weighted squared
// error split where the two halves' error is least), then a fixed number of
// k-means steps weighted by pixels, each step told to progress. A picture
// of at most count colours keeps its own. The result is in the order of the
// boxes, without repeats; nothing when cancelled.
std::optional<std::vector<int32_t>> ChooseColours(const std::vector<TWeightedColour>& colours,
                                                  std::span<const TLab> labs, int count,
                                                  const TExportProgress& progress = {});

// At most count entries of a palette (their indices, ascending) that stand
// best for the weighted colours: the same choice with every centre moved to
// its CIEDE2000-nearest entry after each step.
std::optional<std::vector<int>> ChoosePaletteEntries(const std::vector<TWeightedColour>& colours,
                                                     std::span<const TLab> labs, const std::vector<TLab>& palette,
                                                     int count,
                                                     const TExportProgress& progress = {});

} // namespace pix
