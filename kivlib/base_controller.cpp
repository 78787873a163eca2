// CBaseController.
#include "kivlib/base_controller.h"

namespace zv {

CBaseController::CBaseController() { OnInit(); }
CBaseController::~CBaseController() = default;
int CBaseController::OnInit() { return 1; }

}  // namespace zv
