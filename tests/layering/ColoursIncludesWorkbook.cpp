// Compiled as part of the colour numbering: must fail, since the workbook's
// header, though in the same folder, belongs to the library above it.
#include "colours/WorkbookExport.h"
