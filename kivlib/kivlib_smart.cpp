// CKivlibSMART.
#include "kivlib/kivlib_smart.h"

namespace zv {

CKivlibSMART::~CKivlibSMART() = default;

}  // namespace zv
