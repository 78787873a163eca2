/*
 * Implements the base transport: no-op device calls, a lock that can be held beyond one exchange,
 * the time-out setting, and RunExchange, the loop a transport's syncSend hands its parameters to.
 * RunExchange takes the lock through a guard unless HoldLock already holds it. It feeds the
 * request to the virtual send in chunks, then calls recv into a staging buffer until the
 * frame-length callback says the frame is complete, and copies the frame to the caller. Every send
 * or recv that makes no progress costs one IdleWait. The staging buffer is kept between exchanges
 * and only ever grows.
 */
#include "transport/kivinterface.h"

#include <cstring>

#include "proto/frame.h"

namespace zv {

// m_platform is never null: without a platform the default one is used. The time-out starts at 10
// seconds.
KivInterface::KivInterface(Platform* platform)
    : m_timeOut(10), m_platform(platform ? platform : &DefaultPlatform()) {}

KivInterface::~KivInterface() = default;

// These defaults move no bytes and report 0, which RunExchange counts as no progress.
int32_t KivInterface::send(_IF_CMD_BLOCK*) { return 0; }
int32_t KivInterface::recv(_IF_CMD_BLOCK*) { return 0; }
int32_t KivInterface::syncSend(_IF_CMD_BLOCK*) { return 0; }
void KivInterface::requirelock() {}
void KivInterface::releaselock() {}
int32_t KivInterface::getFirmSpec() { return 0; }
uintptr_t KivInterface::getData() { return 0; }

void KivInterface::HoldLock() {
    if (m_lockHeld) return;
    requirelock();
    m_lockHeld = true;
}

void KivInterface::DropLock() {
    if (!m_lockHeld) return;
    m_lockHeld = false;
    releaselock();
}

// Zero is accepted; only negative values leave the old time-out in place.
void KivInterface::setTimeOut(int32_t seconds) {
    if (seconds >= 0) m_timeOut = seconds;
}
int32_t KivInterface::getTimeOut() const { return m_timeOut; }

void KivInterface::IdleWait(bool) { m_platform->SleepMs(kIfPollIntervalMs); }

namespace {
// Takes the lock for one exchange, unless it is held already (HoldLock).
struct LockGuard {
    KivInterface* t;
    bool taken;
    // taken is decided once, when the guard is made; with HoldLock in force it is false, and the
    // destructor leaves the release to DropLock.
    explicit LockGuard(KivInterface* i) : t(i), taken(!i->LockHeld()) {
        if (taken) t->requirelock();
    }
    ~LockGuard() {
        if (taken) t->releaselock();
    }
};
}  // namespace

int32_t KivInterface::RunExchange(_IF_CMD_BLOCK* block, const ExchangeParams& params) {
    if (!block) return IF_ERR_NO_BLOCK;
    const uint8_t* const writeBuf = block->writeBuffer;
    const uintptr_t writeLen = writeBuf ? block->writeLength : 0;
    uint8_t* const readBuf = block->readBuffer;
    const uintptr_t readLen = readBuf ? block->readLength : 0;
    int32_t (*frameLength)(uint8_t*, uint32_t) =
        block->getFrameLength ? block->getFrameLength : &get_frame_length;

    LockGuard lock(this);
    // The budget counts idle polls; any progress restores it. P allows P + 1
    // idle waits before failing.
    const int64_t budgetFull = static_cast<int64_t>(params.timeOutMs / kIfPollIntervalMs);
    int64_t budget = budgetFull;
    // The whole exchange is bounded by the time those polls stand for,
    // measured from the request.
    const uint64_t limitMs = (static_cast<uint64_t>(budgetFull) + 1) * kIfPollIntervalMs;
    const uint64_t startMs = m_platform->NowMs();
    auto overdue = [&]() { return m_platform->NowMs() - startMs > limitMs; };
    if (params.clearBuffers) ClearReadWriteBuffer();

    // Sending.
    const uint32_t chunk = params.sendChunk ? params.sendChunk : 1;
    // A sendChunk of 0 is treated as 1, so every send asks for at least one byte.
    uintptr_t sent = 0;
    while (params.sendHalf && sent < writeLen) {
        _IF_CMD_BLOCK local = *block;
        uintptr_t left = writeLen - sent;
        local.writeBuffer = const_cast<uint8_t*>(writeBuf + sent);
        local.writeLength = left < chunk ? left : chunk;
        int32_t r = send(&local);
        if (r > 0) {
            // r is clamped to the chunk, so a transport that reports more than it was given cannot
            // push sent past writeLen.
            sent += static_cast<uintptr_t>(r) < local.writeLength ? static_cast<uintptr_t>(r)
                                                                  : local.writeLength;
            budget = budgetFull;
            if (sent < writeLen && overdue()) return IF_ERR_SEND_TIMEOUT;
            continue;
        }
        // A send of 0 always waits; a negative one waits only when negativeSendWaits is set, and
        // otherwise fails at once.
        if (r < 0 && !params.negativeSendWaits) return IF_ERR_WRITE;
        IdleWait(false);
        if (--budget < 0 || overdue()) return IF_ERR_SEND_TIMEOUT;
    }

    // Receiving.
    const uint32_t stagingSize = params.stagingSize ? params.stagingSize : kIfStagingSize;
    if (m_stagingSize < stagingSize) {
        m_staging.reset(new uint8_t[stagingSize]);
        m_stagingSize = stagingSize;
    }
    uint8_t* const staging = m_staging.get();
    // Only the bytes received are ever read, but clear the head so that a
    // frame-length callback looking at the first bytes never sees old data.
    std::memset(staging, 0, 16 < stagingSize ? 16 : stagingSize);
    const int32_t mtuRaw = getMTU();
    // A non-positive MTU is taken as 1, so each recv still asks for at least one byte.
    const uint32_t mtu = mtuRaw > 0 ? static_cast<uint32_t>(mtuRaw) : 1;
    _IF_CMD_BLOCK local = *block;
    if (params.passStatus) local.status = 0;
    uint32_t total = 0;
    int64_t expected = -1;   // unknown
    for (;;) {
        uint32_t room = stagingSize - total;
        if (room == 0) return IF_ERR_READ;   // the frame does not fit the staging buffer
        local.readBuffer = staging + total;
        // Example: with the 1400-byte MTU and 196608 bytes of room, each recv asks for at most
        // 1400 bytes.
        local.readLength = params.recvWholeRoom || room < mtu ? room : mtu;
        int32_t r = recv(&local);
        if (r < 0) {
            if (params.passStatus) block->status = local.status;
            return params.passRecvError ? r : IF_ERR_READ;
        }
        if (r == 0) {
            IdleWait(true);
            if (--budget < 0 || overdue()) return IF_ERR_RECV_TIMEOUT;
            continue;
        }
        uint32_t got = static_cast<uint32_t>(r) < local.readLength ? static_cast<uint32_t>(r)
                                                                   : static_cast<uint32_t>(local.readLength);
        budget = budgetFull;
        total += got;
        if (expected < 0) {
            int32_t e = frameLength(staging, total);
            // frameLength returns -1 while it needs more bytes and a length once it knows one.
            // Below -1, the count is returned without copying anything to readBuf.
            if (e < -1) return static_cast<int32_t>(total);   // cannot start a frame
            if (e >= 0) {
                expected = e;
                if (static_cast<uint64_t>(expected) > stagingSize) return IF_ERR_READ;
            }
        }
        if (expected >= 0 && total >= static_cast<uint64_t>(expected)) {
            if (params.passStatus) block->status = local.status;
            // A frame longer than readLen (0 when readBuffer is null) is reported as 0 bytes and
            // nothing is copied.
            uint32_t deliver = total > readLen ? 0 : total;   // too long for the caller: empty
            if (deliver) std::memcpy(readBuf, staging, deliver);
            return static_cast<int32_t>(deliver);
        }
        if (overdue()) return IF_ERR_RECV_TIMEOUT;   // progress, but too slow to finish
    }
}

}  // namespace zv
