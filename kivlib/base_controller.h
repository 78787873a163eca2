// CBaseController: the controller object as discovery creates it.
#pragma once

#include "kivlib/kivlib_all.h"

namespace zv {

class CBaseController : public CKivlibALL {
public:
    CBaseController();
    ~CBaseController() override;
};

}  // namespace zv
