/*
 * Simulates a SAS adapter and its driver. SimSasDriver::Command checks the message in each READ
 * BUFFER or WRITE BUFFER and works out the request frame's length. For READ BUFFER it runs
 * Exchange, which decides whether the frame polls the request in flight or starts a new one,
 * applies the fault plan and asks SimSasAdapter::HandleFrame for the reply. HandleFrame checks the
 * frame, lets the topology model take it first, then answers flash and adapter functions from
 * state_ and flash_. A WRITE BUFFER reaches the adapter directly, bypassing faults and the
 * in-flight request.
 */
#include "sim/drv_sas.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "proto/frame.h"
#include "proto/protocol.h"
#include "sim/firmware.h"
#include "transport/passioctl_sas.h"
#include "transport/scsi_platform.h"

namespace zv {
namespace sim {

std::vector<uint8_t> SimSasAdapter::InfoRecord() const {
    _Adapter_Info rec;
    // Zeroing first leaves at 0 every field not set below and the bytes after the name; the name
    // is copied without its terminator.
    std::memset(&rec, 0, sizeof rec);
    const char kName[] = "Movra SAS adapter";
    std::memcpy(rec.reserved0, kName, sizeof kName - 1);
    rec.vendorId = state_.vendorId;
    rec.deviceId = state_.deviceId;
    rec.portCount = state_.portCount;
    rec.chipRevision = state_.chipRevision;
    rec.maxDevices = state_.maxDevices;
    rec.maxExpanders = state_.maxExpanders;
    rec.maxPortMultipliers = state_.maxPortMultipliers;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&rec);
    return std::vector<uint8_t>(p, p + sizeof rec);
}

void SimSasAdapter::ResetFlash(uint32_t size) {
    state_.flashSize = size;
    flash_.assign(size, 0);
    // Each byte is its index times 7 plus 3, cut to 8 bits: index 0 holds 3, index 1 holds 10,
    // index 40 holds 27 (283 - 256).
    for (uint32_t i = 0; i < size; ++i) flash_[i] = static_cast<uint8_t>(i * 7u + 3u);
    // Size 0 returns before the tail sum would index an empty image.
    if (size == 0) return;
    const uint32_t tail = size < kSasFlashTailSize ? size : kSasFlashTailSize;
    // The closing byte makes the last 256 bytes sum to 0 modulo 256.
    uint8_t sum = 0;
    // The sum covers the tail except its last byte, or the whole image when the flash is smaller
    // than the tail. If those bytes add up to 0x35, the last byte becomes 0xCB.
    for (uint32_t i = size - tail; i < size - 1; ++i) sum = static_cast<uint8_t>(sum + flash_[i]);
    flash_[size - 1] = static_cast<uint8_t>(0u - sum);
}

std::vector<uint8_t> SimSasAdapter::HandleFlash(const uint8_t* data, size_t len) {
    const uint32_t size = static_cast<uint32_t>(flash_.size());
    // data[0] is the function; each function checks len against its own layout.
    switch (data[0]) {
        case kSasFlashFnSize: {
            std::vector<uint8_t> out(4);
            wr32(out.data(), size);
            return SimReply::Data(out).Frame();
        }
        case kSasFlashFnRead: {
            if (len < kSasFlashReadDataLen) return SimReply::Status('G').Frame();
            const uint32_t at = rd32(data + 1);
            if (at >= size) return SimReply::Status('G').Frame();
            // A read near the end is cut short: at size - 100 it returns 100 bytes. Every read of
            // a flash of size 0 gets status G.
            const uint32_t n = size - at < kSasFlashBlockSize ? size - at : kSasFlashBlockSize;
            ++state_.flashReads;
            return SimReply::Data(std::vector<uint8_t>(flash_.begin() + at, flash_.begin() + at + n)).Frame();
        }
        case kSasFlashFnErase:
            // Erase fills every byte with 0xFF and needs no address or length.
            std::fill(flash_.begin(), flash_.end(), 0xFF);
            ++state_.flashErases;
            return SimReply::Status('A').Frame();
        case kSasFlashFnWrite: {
            if (len < kSasFlashWriteDataLen) return SimReply::Status('G').Frame();
            const uint32_t at = rd32(data + 1);
            if (at >= size) return SimReply::Status('G').Frame();
            const uint32_t n = size - at < kSasFlashBlockSize ? size - at : kSasFlashBlockSize;
            // Only the n bytes that fit before the end of the flash are written; the rest of the
            // block is ignored.
            std::memcpy(flash_.data() + at, data + kSasFlashWriteBlockAt, n);
            ++state_.flashWrites;
            return SimReply::Status('A').Frame();
        }
        default:
            return SimReply::Status('G').Frame();
    }
}

std::vector<uint8_t> SimSasAdapter::HandleFrame(const uint8_t* frame, size_t len) {
    if (!frame || len < kFrameOverhead) return {};
    if (frame[0] != kFrameHeader0 || frame[1] != kFrameHeader1 || frame[2] != kFrameHeader2) return {};
    // The length field counts the code byte and its data, so dataLen is one less. 0xFFFF is
    // refused before the frame is sized.
    uint32_t n = rd16(frame + 3);
    if (n == 0xFFFF) return {};
    const uint8_t code = frame[5];
    const uint8_t* data = frame + 6;
    size_t dataLen = n - 1;
    const bool pass = code == kSasCmdScsiPass || code == kSasCmdAtaPass;
    // A pass-through frame too long for one driver message arrives cut at the data area's size. It
    // is accepted without a checksum or full-length check, and its data runs to the end of what
    // arrived.
    if (pass && len >= kSasDataSize && len < n + kFrameOverhead) {
        dataLen = len - 6;   // cut to one driver message, checksum and all
    } else {
        // Every other frame must be complete and carry a valid checksum; n below 2 means no
        // function byte, which gets G.
        if (len < n + kFrameOverhead) return {};
        if (!KivCkFrameValid(frame, static_cast<uint32_t>(len))) return SimReply::Status('L').Frame();
        if (n < 2) return SimReply::Status('G').Frame();
    }
    char status = 0;
    // The topology's own fault rules come first: 1 means the frame gets no reply, 2 means the
    // status they chose.
    switch (SasMachineFault(topology_, code, data, dataLen, &status)) {
        case 1: return {};
        case 2: return SimReply::Status(status).Frame();
        default: break;
    }
    bool handled = false;
    // Requests the topology model handles never reach the flash or adapter functions below.
    std::vector<uint8_t> reply = SasMachineRequest(topology_, code, data, dataLen, &handled);
    if (handled) return reply;
    if (code == kSasCmdFlash) return HandleFlash(data, dataLen);
    if (code != kSasCmdAdapter) return SimReply::Status('H').Frame();
    switch (data[0]) {
        case kSasFnGetInfo:
            return SimReply::Data(InfoRecord()).Frame();
        case kSasFnGetConfig: {
            _Adapter_Config cfg;
            cfg.flags = state_.configFlags;
            std::memcpy(cfg.carried, state_.configCarried, sizeof cfg.carried);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&cfg);
            return SimReply::Data(std::vector<uint8_t>(p, p + sizeof cfg)).Frame();
        }
        case kSasFnSetConfig: {
            if (dataLen < kSasSetConfigDataLen) return SimReply::Status('G').Frame();
            _Adapter_Config cfg;
            std::memcpy(&cfg, data + 15, sizeof cfg);
            // The stored flags and carried bytes are replaced together; nothing else in state_
            // changes.
            state_.configFlags = cfg.flags;
            std::memcpy(state_.configCarried, cfg.carried, sizeof cfg.carried);
            return SimReply::Status('A').Frame();
        }
        case kSasFnRediscover:
            // A rescan only counts; the topology is left as it is.
            ++state_.rediscoveries;
            return SimReply::Status('A').Frame();
        default:
            return SimReply::Status('G').Frame();
    }
}

SimSasDriver::Answer SimSasDriver::Exchange(const uint8_t* frame, size_t len) {
    // A poll is recognised by byte-for-byte equality with the request in flight, so a resent
    // request with any byte changed counts as new and ends the wait.
    if (inFlight_ && inFlightFrame_.size() == len && std::equal(frame, frame + len, inFlightFrame_.begin())) {
        // A poll for the request in flight.
        if (inFlightNever_ || SteadyNowMs() < inFlightDueMs_) return Answer();
        inFlight_ = false;
        Answer a = inFlightAnswer_;
        inFlightAnswer_ = Answer();
        return a;
    }
    // Another request: the driver gives up waiting for the old one.
    inFlight_ = false;
    inFlightAnswer_ = Answer();
    taken.emplace_back(frame, frame + len);
    const uint8_t code = len > 5 ? frame[5] : 0;
    const int fn = len > 7 ? frame[6] : -1;
    // Faults match only on code byte 5 and function byte 6, and only new requests reach this
    // point, so polls never draw a second fault plan.
    const FaultPlan plan = faults_.Match(code, fn);
    // The program is signalled while its request is with the adapter.
    if (plan.signal && SgRequester() > 0) ::kill(SgRequester(), plan.signal);
    std::vector<uint8_t> reply;
    // A restart loses the request. Like silence, the silent knob or an empty adapter reply, it
    // leaves the request in flight for good below.
    if (plan.reset) ++restarts;   // the request is lost with the restart
    else if (plan.silence) {
    } else if (plan.status) reply = SimReply::Status(plan.status).Frame();
    else if (!silent) reply = adapter_.HandleFrame(frame, len);
    if (reply.empty() || plan.drop) {
        // No reply is coming for this request: its polls get nothing.
        inFlight_ = true;
        inFlightNever_ = true;
        inFlightFrame_.assign(frame, frame + len);
        return Answer();
    }
    Answer a;
    a.bytes = ApplyFrameFaults(plan, std::move(reply));
    if (plan.duplicate) {
        const std::vector<uint8_t> copy = a.bytes;
        a.bytes.insert(a.bytes.end(), copy.begin(), copy.end());
    }
    // A duplicated or long reply is cut to the data area: a 700-byte reply sent twice is 1400
    // bytes, kept only up to kSasDataSize.
    if (a.bytes.size() > kSasDataSize) a.bytes.resize(kSasDataSize);
    a.returnCode = plan.driverCode;
    a.hostError = plan.hostError;
    a.ioctlError = plan.ioctlError;
    // A delayed answer is stored whole, fault codes included, and this call returns an empty
    // answer.
    if (plan.delayMs) {
        inFlight_ = true;
        inFlightNever_ = false;
        inFlightDueMs_ = SteadyNowMs() + plan.delayMs;
        inFlightFrame_.assign(frame, frame + len);
        inFlightAnswer_ = a;
        return Answer();
    }
    if (plan.truncate) {
        // The rest of a cut reply never comes: the polls get nothing more.
        inFlight_ = true;
        inFlightNever_ = true;
        inFlightFrame_.assign(frame, frame + len);
    }
    return a;
}

SgOutcome SimSasDriver::Command(const uint8_t* cdb, size_t cdbLen, int direction, uint8_t* data,
                                size_t dataLen) {
    SgOutcome out;
    // Host errors are used up before any checks and leave the message buffer as it came.
    if (hostErrors > 0) {
        --hostErrors;
        out.hostStatus = kSimHostBusy;
        return out;
    }
    if (!cdb || cdbLen < kPassCdbLength || !data || dataLen < sizeof(_DUVARA_MSG) ||
        (cdb[0] != kScsiReadBuffer && cdb[0] != kScsiWriteBuffer)) {
        out.scsiStatus = 0x02;
        return out;
    }
    _DUVARA_MSG msg;
    std::memcpy(&msg, data, sizeof msg);
    const bool exchange = cdb[0] == kScsiReadBuffer;
    uint32_t rc = kDrvRcOk;
    uint32_t outLen = 0;
    // Both kinds are counted even when the message is then refused.
    if (exchange) ++exchanges;
    else ++writes;
    // Both kinds must carry the read control code. An exchange must also use the pass mode and
    // buffer id and be bidirectional; a write must go to the device.
    bool wellFormed = msg.headerLength == kPassHeaderLength &&
                      std::memcmp(msg.signature, "DUVARA\0\0", 8) == 0 && msg.controlCode == kPassCodeRead &&
                      (!exchange || (cdb[1] == kPassCdbMode && cdb[2] == kPassCdbBufferId && direction == kSgDxferToFromDev)) &&
                      (exchange || direction == kSgDxferToDev);
    // gone takes precedence over a malformed message. In both cases the message data goes back as
    // the program sent it, with length 0.
    if (gone) {
        rc = kDrvRcGone;
    } else if (!wellFormed) {
        rc = 2;   // a message the driver does not know
    } else {
        // The request frame is as long as its own length field says, as far
        // as the data area reaches.
        uint32_t frameLen = kSasDataSize;
        if (msg.data[0] == kFrameHeader0 && msg.data[1] == kFrameHeader1 && msg.data[2] == kFrameHeader2) {
            uint32_t n = rd16(msg.data + 3);
            // A length field of 10 gives 10 plus kFrameOverhead bytes unless that exceeds the data
            // area; without the frame header, the whole data area is taken.
            if (n + kFrameOverhead < frameLen) frameLen = n + kFrameOverhead;
        }
        // A write message can shorten the frame further with its own length field.
        if (!exchange && msg.length < frameLen) frameLen = msg.length;
        requests.emplace_back(msg.data, msg.data + frameLen);
        if (exchange) {
            const Answer a = Exchange(msg.data, frameLen);
            if (a.ioctlError) {
                out.ioctlError = EIO;
                return out;
            }
            if (a.hostError) {
                out.hostStatus = kSimHostBusy;
                return out;
            }
            // The data area is cleared before the reply goes in, so request bytes never linger
            // past outLen.
            std::memset(msg.data, 0, sizeof msg.data);
            if (!a.bytes.empty()) {
                std::memcpy(msg.data, a.bytes.data(), a.bytes.size());
                outLen = static_cast<uint32_t>(a.bytes.size());
                // checkCondition is spent only on a message that carries reply bytes; an empty
                // poll leaves it.
                if (checkCondition > 0) {
                    --checkCondition;
                    rc = kDrvRcError;
                }
            }
            // A drv= fault code overrides the check-condition code.
            if (a.returnCode) rc = a.returnCode;
        } else {
            // A write message carries the request only; its reply is not kept.
            if (!silent) adapter_.HandleFrame(msg.data, frameLen);
            std::memset(msg.data, 0, sizeof msg.data);
        }
        // otherCode overrides every return code of a well-formed message, those from faults
        // included.
        if (otherCode) rc = otherCode;
    }
    msg.returnCode = rc;
    // Write messages always report length 0.
    msg.length = outLen;
    std::memcpy(data, &msg, sizeof msg);
    return out;
}

}  // namespace sim
}  // namespace zv
