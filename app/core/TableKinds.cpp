/*
 * Holds the fixed list of table kinds, each row referring to a writer object of static storage,
 * and finds a kind from a file name's extension. The list's order sets the default and decides
 * which kind wins when names are matched.
 */
#include "app/core/TableKinds.h"

#include "colours/ChartExport.h"
#include "colours/CsvExport.h"
#include "colours/WorkbookExport.h"
#include "platform/FileNames.h"

#include <algorithm>

namespace pix {

namespace {

const TCsvTableWriter kCsvWriter;
const TWorkbookTableWriter kWorkbookWriter;
const TChartTableWriter kChartWriter;

const TTableKind kKinds[] = {
    {".csv", kCsvDescription, "table", kCsvWriter},
    {".xlsx", kWorkbookDescription, "workbook", kWorkbookWriter},
    {".pdf", kChartDescription, "chart", kChartWriter},
};

// Deliberately not std::tolower: extensions are matched on ASCII letters
// only, whatever the user's locale says about other characters.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsIn(const std::string& fileName, std::string_view extension)
{
    // Compares the name's last extension.size() characters, lower-cased, with the extension:
    // "Pic.XLSX" matches ".xlsx", and a name shorter than the extension matches nothing.
    return fileName.size() >= extension.size()
        && std::equal(extension.begin(), extension.end(), fileName.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char wanted, char c) { return LowerAscii(c) == wanted; });
}

} // namespace

std::span<const TTableKind> TableKinds()
{
    return kKinds;
}

const TTableKind& DefaultTableKind()
{
    return kKinds[0];
}

const TTableKind& KindOfName(const std::string& fileName)
{
    // The first kind in list order whose extension ends the name wins.
    const auto asked = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const TTableKind& kind) { return EndsIn(fileName, kind.Extension); });
    // A name with no known extension, such as "pic.txt", is written as the default kind.
    return asked == std::end(kKinds) ? DefaultTableKind() : *asked;
}

std::string NameOfKind(const std::string& name, const TTableKind& kind)
{
    return WithExtension(name, kind.Extension);
}

} // namespace pix
