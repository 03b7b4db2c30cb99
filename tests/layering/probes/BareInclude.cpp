// Must be refused by CheckIncludes.cmake: as part of colours/ this would
// find the workbook's header beside it, which pix_colours may not see.
#include "WorkbookExport.h"
