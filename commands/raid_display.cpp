// Small helpers shared by the RAID controller command set's handlers.
#include "commands/raid_display.h"

#include <strings.h>

namespace zv {

int YesNoValue(const char* text) {
    if (strcasecmp(text, "Y") == 0) return 1;
    if (strcasecmp(text, "N") == 0) return 0;
    return -1;
}

}  // namespace zv
