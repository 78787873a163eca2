// The two roots of every library object: the connection kind (CKivlibObj)
// and the bound transport with its debug callback (CKivlibBase).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kivlib/kiv_exchange.h"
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
    // The framed exchange both libraries share (kiv_exchange.cpp): 17
    // without a bound transport, 6 for data it cannot frame, else the
    // result of the transport, the frame check and the reply. replyLen gets
    // the reply's data length (also when it does not fit: 12); *copied, when
    // given, the number of bytes that reached the caller's buffer (0 for a
    // status letter or a failure). The reply area is cleared before every
    // attempt, so bytes that cannot start a frame never pass for an earlier
    // reply, and the request is wiped once it has gone out.
    uint32_t FramedExchange(const FrameRules& rules, const FramedRequest& request, int32_t& replyLen,
                            uint32_t* copied);
    // Carries one command block: the transport's syncSend, then the debug
    // callback (after every exchange, successful or not).
    virtual int32_t ExchangeIO(_IF_CMD_BLOCK* block);

    std::unique_ptr<KivInterface> m_pInterface;
    KivDebugCallback m_callback = nullptr;

private:
    std::vector<uint8_t> m_exchangeRequest;
    std::vector<uint8_t> m_exchangeReply;   // one reply area, reused
    uint32_t m_exchangeReplyDirty = 0;      // its leading bytes that may hold an earlier reply
};

}  // namespace zv
