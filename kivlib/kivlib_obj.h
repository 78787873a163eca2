// The two roots of every library object: the connection kind (CKivlibObj)
// and the bound transport with its debug callback (CKivlibBase).
#pragma once
#include <cstdint>
#include <memory>

#include "kivlib/kiv_result.h"
#include "transport/kivinterface.h"

namespace zv {

class CKivlibObj {
public:
    CKivlibObj() = default;
    virtual ~CKivlibObj();
    CKivlibObj(const CKivlibObj&) = delete;
    CKivlibObj& operator=(const CKivlibObj&) = delete;

    void SetConnectionKind(int64_t kind) { m_connectionKind = kind; }
    int64_t GetConnectionKind() const { return m_connectionKind; }

protected:
    int64_t m_connectionKind = CONN_NONE;
};

using KivDebugCallback = void (*)(_IF_CMD_BLOCK*);

class CKivlibBase : public CKivlibObj {
public:
    CKivlibBase() = default;
    ~CKivlibBase() override;

    virtual void KivSetCallBack(KivDebugCallback callback);
    // Binds a transport; the object owns it from now on. 6 when absent.
    virtual uint32_t KivInitSession(KivInterface* transport);

protected:
    std::unique_ptr<KivInterface> m_pInterface;
    KivDebugCallback m_callback = nullptr;
};

}  // namespace zv
