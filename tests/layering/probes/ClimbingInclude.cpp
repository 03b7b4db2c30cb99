// Must be refused by CheckIncludes.cmake: it reaches a header by climbing.
#include "../../../app/core/Messages.h"
