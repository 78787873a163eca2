// CBaseController.
#include "kivlib/base_controller.h"

namespace zv {

// Both are defaulted, so construction and destruction do only what CKivlibALL does.
CBaseController::CBaseController() = default;
CBaseController::~CBaseController() = default;

}  // namespace zv
