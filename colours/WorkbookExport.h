#pragma once

#include "colours/TableWriter.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pix {

// What a workbook holds at most: the columns and rows of a sheet, and the
// cell formats that the spreadsheet programs accept. Every colour takes
// one format; the workbook's default and its headings take two more.
inline constexpr int kWorkbookColumns = 16384;
inline constexpr int kWorkbookRows = 1048576;
inline constexpr int kWorkbookCellFormats = 64000;
inline constexpr int kWorkbookColours = kWorkbookCellFormats - 2;

// A picture beyond one of the limits above; nothing has been written.
class EWorkbookLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A picture of more colours than a workbook holds, which fewer colours
// would fit: each front-end says how to choose them.
class EWorkbookColourLimit : public EWorkbookLimit {
public:
    using EWorkbookLimit::EWorkbookLimit;
};

// The table as a spreadsheet workbook: on sheet "Таблиця" a cell per pixel
// holding its colour number, filled with its colour, with square cells; on
// sheet "Кольори" the key, a row per number with its swatch, "#RRGGBB",
// pixel count and, where the colours have names, name. Written row by row through scratch files, so its memory
// does not grow with the picture.
class TWorkbookTableWriter : public TTableWriter {
public:
    void CheckLimits(const TNumberedTable& table) const override;
    bool Write(const TNumberedTable& table, TReplacementFile& file, const TExportProgress& progress) const override;
};

} // namespace pix
