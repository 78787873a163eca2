// The views of the RAID controller command set: pure functions from records
// to what a display shows (console/view.h). They print nothing and talk to
// no controller; handlers gather the records, call one of these and hand the
// view to Emit.
#pragma once
#include "console/view.h"
#include "kivlib/records.h"

namespace zv {

// sys info.
View DescribeSysInfo(const sSYSTEM_INFO& info);

}  // namespace zv
