// Abstract transport to controller firmware, the command block that
// describes one exchange, and the exchange loop the transports share.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transport/platform.h"

namespace zv {

// One request/reply exchange. "word" fields are pointer-sized.
struct _IF_CMD_BLOCK {
    uintptr_t timeOut;       // ms without progress before giving up
    uintptr_t flags;         // IF_FLAG_SAS: the controller is a SAS controller
    uint8_t* writeBuffer;    // the complete request frame
    uintptr_t writeLength;
    uint8_t* readBuffer;     // the caller's reply buffer
    uintptr_t readLength;    // its capacity
    intptr_t status;         // written back by the SAS pass-through transport only
    int32_t (*getFrameLength)(uint8_t* bytes, uint32_t count);
    uint8_t (*calCheckSum)(const uint8_t* bytes, uint32_t length);
};

constexpr uintptr_t IF_FLAG_SAS = 0x10;

// Connection kind of a library object: the transport it was found on.
enum ConnKind : int64_t {
    CONN_NONE = -1,
    CONN_PASS_IOCTL = 1,   // RAID controller driver pass-through
    CONN_ETHERNET = 3,     // management port over UDP
    CONN_SAS = 4,          // SAS adapter driver pass-through
};

// Transport codes: negative results of send, recv and syncSend.
constexpr int32_t IF_ERR_IOCTL = -1;          // the device call failed
constexpr int32_t IF_ERR_READ = -2;           // reading failed
constexpr int32_t IF_ERR_WRITE = -3;          // writing failed
constexpr int32_t IF_ERR_RESEND = -4;         // send the same frame again
constexpr int32_t IF_ERR_WRITE_MSG = -5;      // a write message failed
constexpr int32_t IF_ERR_NO_BLOCK = -6;       // no command block given
constexpr int32_t IF_ERR_RECV_TIMEOUT = -7;   // no byte arrived for the whole time-out
constexpr int32_t IF_ERR_SEND_TIMEOUT = -8;   // no byte accepted for the whole time-out
constexpr int32_t IF_ERR_CTRL_FAILED = -9;    // controller failed or inactive
constexpr int32_t IF_ERR_SAS_DATA = -11;      // (status only) SAS driver code 6 with data
constexpr int32_t IF_ERR_SAS_OTHER = -12;     // other SAS driver / host error

constexpr uint32_t kIfPollIntervalMs = 10;
constexpr uint32_t kIfStagingSize = 196608;

class KivInterface {
public:
    explicit KivInterface(Platform* platform = nullptr);
    virtual ~KivInterface();
    KivInterface(const KivInterface&) = delete;
    KivInterface& operator=(const KivInterface&) = delete;

    virtual int32_t send(_IF_CMD_BLOCK* block);
    virtual int32_t recv(_IF_CMD_BLOCK* block);
    virtual int32_t syncSend(_IF_CMD_BLOCK* block);
    virtual int32_t getMTU() = 0;
    virtual intptr_t getDeviceHandle() = 0;
    virtual void requirelock();
    virtual void releaselock();
    virtual int32_t getFirmSpec();
    virtual uintptr_t getData();
    // Where the transport reaches its controller ("192.0.2.10:7890",
    // "/dev/sg2"), for reports; empty when unknown.
    virtual std::string AddressText() const { return std::string(); }

    // Holds the transport's lock beyond one exchange (requirelock now,
    // releaselock at DropLock; a transport that goes while holding it lets
    // it go). While it is held, exchanges of this process are served without
    // taking it again, so they never wait for themselves; other processes
    // wait as the transport makes them. Holding twice or dropping an unheld
    // lock does nothing.
    void HoldLock();
    void DropLock();
    bool LockHeld() const { return m_lockHeld; }

    // Seconds; a negative value is ignored.
    void setTimeOut(int32_t seconds);
    int32_t getTimeOut() const;
    // Every exchange is bounded by the time-out its command block carries,
    // which the library sets. The library takes this transport's own
    // time-out (getTimeOut) for its ordinary requests when this is true (a
    // link whose latency the user sets), its per-request ones otherwise.
    virtual bool OwnTimeOutBoundsRequests() const { return false; }

protected:
    // What distinguishes one transport's use of the shared exchange loop.
    struct ExchangeParams {
        uintptr_t timeOutMs = 0;          // poll budget = timeOutMs / 10
        uint32_t sendChunk = 1031;        // most bytes per send call
        uint32_t stagingSize = kIfStagingSize;
        bool negativeSendWaits = false;   // false: a negative send fails with -3
        bool passRecvError = true;        // true: a negative recv is returned as is; false: -2
        bool clearBuffers = false;        // call ClearReadWriteBuffer before sending
        // false: no send half; every recv carries the request itself (the
        // SAS driver's combined command).
        bool sendHalf = true;
        // true: each recv may fill the rest of the staging buffer instead of
        // getMTU() bytes.
        bool recvWholeRoom = false;
        // true: the status a recv writes into its block is handed back in the
        // caller's block (on a failed recv and with a complete reply).
        bool passStatus = false;
    };

    // The shared exchange loop: writes block->writeBuffer in chunks, then
    // assembles one frame (as told by getFrameLength) in a staging buffer
    // and copies it to block->readBuffer. Returns the frame's length or a
    // negative transport code. requirelock/releaselock bracket it.
    //
    // Two bounds end a silent or stalling device: the poll budget P =
    // timeOutMs / 10 counts idle polls and is restored by any progress (P
    // allows P + 1 idle waits), and the whole exchange may last no longer
    // than those P + 1 polls stand for, (P + 1) * 10 ms from the request on
    // the platform clock, however the time was spent (device calls that
    // waited long, a peer that trickles a byte now and then).
    int32_t RunExchange(_IF_CMD_BLOCK* block, const ExchangeParams& params);

    // Called when a send or recv made no progress; waits one poll interval.
    // Transports may wait on their device instead of sleeping.
    virtual void IdleWait(bool receiving);
    // Where the transport has device buffers to clear.
    virtual bool ClearReadWriteBuffer() { return true; }

    Platform& platform() { return *m_platform; }

public:
    // The platform this transport waits and reads the clock through; the
    // library's own waits go through it too.
    Platform& GetPlatform() { return *m_platform; }

protected:

    int32_t m_timeOut;   // seconds

private:
    Platform* m_platform;
    bool m_lockHeld = false;
    // Bytes are only ever read after a recv wrote them: not cleared when made.
    std::unique_ptr<uint8_t[]> m_staging;
    uint32_t m_stagingSize = 0;
};

}  // namespace zv
