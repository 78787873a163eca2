/*
 * Simulates the RAID driver behind one sg node. Each SG_IO of a WRITE BUFFER or READ BUFFER brings
 * a fixed-layout message, and the driver's answer is written back into the same buffer. Write
 * messages append their bytes to a pending buffer. TakeFrames cuts whole frames out of it, runs
 * the fault plan and the controller on each, and queues the reply in readBuf_ or delayed_. Read
 * messages drain that queue one chunk at a time, and the fault flags set for a request govern the
 * read messages until the next whole request.
 */
#include "sim/drv_raid.h"

#include <cerrno>
#include <cstring>

#include "proto/frame.h"
#include "transport/passioctl.h"
#include "transport/scsi_platform.h"

namespace zv {
namespace sim {

SimRaidDriver::SimRaidDriver(SimState state) : ctrl_(std::move(state)) {}

SgOutcome SimRaidDriver::Command(const uint8_t* cdb, size_t cdbLen, int direction, uint8_t* data,
                                 size_t dataLen) {
    SgOutcome out;
    // Host-busy answers are used up first, before the command block is checked, and the message
    // buffer is left untouched.
    if (hostBusy > 0) {
        --hostBusy;
        out.hostStatus = kSimHostBusy;
        return out;
    }
    // Only whole messages in the two buffer commands reach the driver.
    if (!cdb || cdbLen < kPassCdbLength || !data || dataLen < sizeof(_RAZEVA_MSG) ||
        (cdb[0] != kScsiWriteBuffer && cdb[0] != kScsiReadBuffer) || cdb[1] != kPassCdbMode || cdb[2] != kPassCdbBufferId) {
        out.scsiStatus = 0x02;   // check condition
        return out;
    }
    _RAZEVA_MSG msg;
    std::memcpy(&msg, data, sizeof msg);
    // The control code sits big-endian in command bytes 5 to 8: bytes 00 00 01 02 give 0x102.
    const uint32_t cdbCode = (static_cast<uint32_t>(cdb[5]) << 24) | (static_cast<uint32_t>(cdb[6]) << 16) |
                             (static_cast<uint32_t>(cdb[7]) << 8) | cdb[8];
    const bool readCmd = cdb[0] == kScsiReadBuffer;
    // A READ BUFFER brings nothing to the driver (the SCSI layer hands it an
    // empty buffer): the control code travels in the command block. A WRITE
    // BUFFER carries the whole message, which must agree with the block.
    const uint32_t code = readCmd ? cdbCode : msg.controlCode.get();
    const bool codeIsRead = code == kPassCodeRead || code == kPassCodeFirmSpec;
    uint32_t rc = kDrvRcOk;
    // A write message echoes its own length back; a read message reports only what Dispatch filled
    // in.
    uint32_t outLen = readCmd ? 0 : msg.length.get();
    // These request faults and a set replyCode_ touch only read messages, and they take effect in
    // this order ahead of the gone knobs and all validation.
    if (code == kPassCodeRead && replyIoctlError_) {
        out.ioctlError = EIO;
        return out;
    }
    if (code == kPassCodeRead && replyHostError_) {
        out.hostStatus = kSimHostBusy;
        return out;
    }
    if (code == kPassCodeRead && replyCode_) {
        rc = replyCode_;
    } else if (gone || (readGone && code == kPassCodeRead)) {
        rc = kDrvRcGone;
    } else if (readCmd != codeIsRead || direction != (readCmd ? kSgDxferFromDev : kSgDxferToDev) ||
               (!readCmd && (msg.headerLength != kPassHeaderLength ||
                             std::memcmp(msg.signature, "RAZEVA\0\0", 8) != 0 || cdbCode != code))) {
        // Rejected here: a read command carrying a write code (or the reverse), a direction other
        // than from-device for reads or to-device for writes, or a write message whose header
        // length, signature or code disagrees with the command block.
        ++badMessages;
        rc = kDrvRcError;
    } else {
        rc = Dispatch(code, msg.data, readCmd ? 0 : msg.length.get(), &outLen);
    }
    // A read message arrives zeroed, so the driver builds the whole reply header itself; a write
    // message keeps the header the program sent.
    if (readCmd) {
        // The reply message the driver lays out.
        msg.headerLength = kPassHeaderLength;
        std::memcpy(msg.signature, "RAZEVA\0\0", 8);
        msg.timeout = kPassMsgTimeout;
        msg.controlCode = code;
    }
    msg.returnCode = rc;
    msg.length = outLen;
    std::memcpy(data, &msg, sizeof msg);
    return out;
}

uint32_t SimRaidDriver::Dispatch(uint32_t code, uint8_t* msgData, uint32_t length, uint32_t* outLength) {
    switch (code) {
        case kPassCodeWrite: {
            writeLengths.push_back(length);
            // writeLengths already includes this message, so writeErrorOn = 2 fails the second
            // write. Its bytes are dropped, but earlier pending bytes stay.
            if (writeErrorOn && writeLengths.size() == writeErrorOn) return kDrvRcError;
            // An oversized message, or one that would push the pending bytes past kMaxPending,
            // discards everything pending, not just this message.
            if (length > kPassDataSize || writeBuf_.size() + length > kMaxPending) {
                writeBuf_.clear();
                return kDrvRcError;
            }
            writeBuf_.insert(writeBuf_.end(), msgData, msgData + length);
            TakeFrames();
            return kDrvRcOk;
        }
        case kPassCodeRead: {
            ++reads;
            *outLength = 0;
            // readErrors are spent before emptyReads, and both before any delayed reply is
            // released, so neither consumes reply bytes.
            if (readErrors > 0) {
                --readErrors;
                return kDrvRcError;
            }
            if (emptyReads > 0) {
                --emptyReads;
                return kDrvRcOk;
            }
            ReleaseDelayed();
            // With a limit of 500, 1200 waiting bytes come out as 500, 500, then 200 over three
            // reads.
            size_t limit = readChunk < kPassDataSize ? readChunk : kPassDataSize;
            size_t n = readBuf_.size() < limit ? readBuf_.size() : limit;
            for (size_t i = 0; i < n; ++i) {
                msgData[i] = readBuf_.front();
                readBuf_.pop_front();
            }
            *outLength = static_cast<uint32_t>(n);
            return kDrvRcOk;
        }
        case kPassCodeClearRead:
            ++clearReads;
            readBuf_.clear();
            // Clearing the read side also discards delayed replies that have not yet come due.
            delayed_.clear();
            return kDrvRcOk;
        case kPassCodeClearWrite:
            ++clearWrites;
            writeBuf_.clear();
            return kDrvRcOk;
        case kPassCodeFirmSpec: {
            ++firmSpecs;
            // The driver's firmware interface revision: 1.
            const uint8_t revision[4] = {1, 0, 0, 0};
            std::memcpy(msgData, revision, sizeof revision);
            *outLength = sizeof revision;
            return kDrvRcOk;
        }
        default:
            ++badMessages;
            return kDrvRcError;
    }
}

void SimRaidDriver::TakeFrames() {
    while (!writeBuf_.empty()) {
        // Several frames in one write are handled in turn; a partial frame stays at the front of
        // writeBuf_ for the next write.
        int32_t e = get_frame_length(writeBuf_.data(), static_cast<uint32_t>(writeBuf_.size()));
        if (e == -1) return;   // more bytes needed
        if (e < -1 || static_cast<size_t>(e) > kMaxPending) {
            // Not a frame: the card would drop it.
            writeBuf_.clear();
            return;
        }
        size_t total = static_cast<size_t>(e);
        if (writeBuf_.size() < total) return;
        requests.emplace_back(writeBuf_.begin(), writeBuf_.begin() + static_cast<std::ptrdiff_t>(total));
        // A new request: whatever the last one's faults did to its reply
        // messages ends here.
        replyCode_ = 0;
        replyHostError_ = false;
        replyIoctlError_ = false;
        // Faults match on the code byte 5 and function byte 6 of the frame, plus its extended
        // function.
        const FaultPlan plan = faults_.Match(total > 5 ? writeBuf_[5] : 0, total > 7 ? writeBuf_[6] : -1,
                                             ExtendedFunctionOf(writeBuf_.data(), total));
        std::vector<uint8_t> reply;
        // A reset restarts the controller and the request gets no reply. A status fault replaces
        // the answer, so the controller never sees that request.
        if (plan.reset) ctrl_.Restart();
        else if (plan.status) reply = SimReply::Status(plan.status).Frame();
        else if (!plan.silence) reply = ctrl_.HandleFrame(writeBuf_.data(), total);
        // The frame is removed before faults are applied, so the loop moves on even when no reply
        // is queued.
        writeBuf_.erase(writeBuf_.begin(), writeBuf_.begin() + static_cast<std::ptrdiff_t>(total));
        // These flags hold for every read message until the next whole request, including empty
        // reads after its reply is gone.
        replyCode_ = plan.driverCode;
        replyHostError_ = plan.hostError;
        replyIoctlError_ = plan.ioctlError;
        // With drop, the controller has already acted on the request; only its reply is lost.
        if (reply.empty() || plan.drop) continue;
        reply = ApplyFrameFaults(plan, std::move(reply));
        for (int copy = plan.duplicate ? 2 : 1; copy > 0; --copy) {
            if (plan.delayMs) {
                delayed_.insert(delayed_.end(), reply.begin(), reply.end());
                // A later delayed reply moves the due time of every byte still waiting in
                // delayed_.
                delayedDueMs_ = SteadyNowMs() + plan.delayMs;
            } else {
                readBuf_.insert(readBuf_.end(), reply.begin(), reply.end());
            }
        }
    }
}

void SimRaidDriver::ReleaseDelayed() {
    // Only read messages call this, so a due reply shows up at the first read after its time, and
    // all waiting delayed bytes move together.
    if (delayed_.empty() || SteadyNowMs() < delayedDueMs_) return;
    readBuf_.insert(readBuf_.end(), delayed_.begin(), delayed_.end());
    delayed_.clear();
}

}  // namespace sim
}  // namespace zv
