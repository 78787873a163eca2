// CKivlibALL.
#include "kivlib/kivlib_all.h"

namespace zv {

CKivlibALL::~CKivlibALL() = default;

}  // namespace zv
