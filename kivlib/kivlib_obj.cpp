// CKivlibObj and CKivlibBase.
#include "kivlib/kivlib_obj.h"

namespace zv {

CKivlibObj::~CKivlibObj() = default;

CKivlibBase::~CKivlibBase() = default;   // deletes a transport still bound

void CKivlibBase::KivSetCallBack(KivDebugCallback callback) { m_callback = callback; }

uint32_t CKivlibBase::KivInitSession(KivInterface* transport) {
    if (!transport) return KIV_ERR_PARAM;
    m_pInterface.reset(transport);
    return KIV_OK;
}

}  // namespace zv
