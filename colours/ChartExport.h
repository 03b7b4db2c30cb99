#pragma once

#include "colours/ChartLayout.h"
#include "colours/TableWriter.h"

#include <cstdint>
#include <stdexcept>

namespace pix {

// A chart has at most this many pages, the overview and the key included:
// beyond, a picture is too large to work from on paper, and its file and
// the time to write it grow with no use.
inline constexpr int64_t kChartPageLimit = 1000;

// A picture whose chart would be beyond the limit above; nothing has been
// written.
class EChartLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TChartOptions {
    TPaper Paper = TPaper::A4;
    // Numbers and grid only, no fills: for printers without colour.
    bool BlackAndWhite = false;
};

// The table as a printable chart (PDF): an overview of the picture and its
// pages, pages of square cells holding the colour numbers on their colours
// with a bold line every ten cells, and a key of the colours with their
// pixel counts. Written page by page, so its memory does not grow with the
// picture beyond the overview's picture.
class TChartTableWriter : public TTableWriter {
public:
    explicit TChartTableWriter(TChartOptions options = {});

    void CheckLimits(const TNumberedTable& table) const override;
    bool Write(const TNumberedTable& table, TReplacementFile& file, const TExportProgress& progress) const override;

private:
    TChartOptions fOptions;
};

} // namespace pix
