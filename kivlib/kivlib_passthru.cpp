// Drive pass-through: ATA and SCSI commands sent to one drive behind the
// controller (code 28, sub-functions 19-22).
#include <cstring>

#include "kivlib/kivlib.h"
#include "kivlib/passthru.h"

namespace zv {

namespace {

// Request data offsets shared by the ATA and SCSI forms.
constexpr uint32_t kOffSub = 0, kOffTag = 1, kOffSlot = 5, kOffEnclosure = 13;
// ATA form.
constexpr uint32_t kOffAtaRegs = 6, kAtaRegCount = 7, kOffAtaData = 21;
// SCSI form.
constexpr uint32_t kOffCdbLen = 6, kOffScsiFlags = 7, kOffScsiHasData = 10, kOffCdb = 29, kOffScsiOut = 61;
// SCSI reply.
constexpr uint32_t kReplyScsiLen = 6, kReplyScsiData = 10, kReplyScsiSense = 6;
// ATA reply.
constexpr uint32_t kReplyAtaRegs = 6, kReplyAtaData = 2;

// Writes the head both request forms share: the sub-function at byte 0, the pass-through tag from
// byte 1, the slot at byte 5 and the enclosure at byte 13. Callers zero the buffer first, so the
// bytes between these fields go out as 0.
void PutHead(uint8_t* data, uint8_t sub, uint8_t enclosure, uint8_t slot) {
    data[kOffSub] = sub;
    std::memcpy(data + kOffTag, kPassthroughTag, kPassthroughTagLen);
    data[kOffSlot] = slot;
    data[kOffEnclosure] = enclosure;
}

// Bytes of the data area a record of recordSize bytes owns.
uint32_t DataRoom(uint32_t recordSize) {
    // A record no larger than the head has no data area. Otherwise the room is the rest of the
    // record, capped at kScsiPassthroughMaxIn; for example, a record 100 bytes past the head gives
    // 100 when the cap is larger.
    if (recordSize <= kScsiPassthroughHead) return 0;
    const uint32_t room = recordSize - kScsiPassthroughHead;
    return room < kScsiPassthroughMaxIn ? room : kScsiPassthroughMaxIn;
}

}  // namespace

// Any direction value other than in or out, including an unexpected one, selects the no-data form.
uint8_t AtaPassthroughSubFunction(const _ATA_PASSTHROUGH_COMMAND& command) {
    if (command.direction == ATA_DIR_IN) return PT_ATA_DATA_IN;
    if (command.direction == ATA_DIR_OUT) return PT_ATA_DATA_OUT;
    return PT_ATA_NO_DATA;
}

// Changes the caller's command before it is sent. The sector count becomes 1 for data-in and 0
// otherwise. When both LBA mid and LBA high are 0, they are replaced by the SMART constants; if
// either one is nonzero, both are kept as given.
void PrepareAtaPassthrough(_ATA_PASSTHROUGH_COMMAND* command) {
    command->sectorCount = 0;
    if (command->lbaMid == 0 && command->lbaHigh == 0) {
        command->lbaMid = ATA_SMART_LBA_MID;
        command->lbaHigh = ATA_SMART_LBA_HIGH;
    }
    if (command->direction == ATA_DIR_IN) command->sectorCount = 1;
}

void BuildAtaPassthroughRequest(uint8_t enclosure, uint8_t slot, const _ATA_PASSTHROUGH_COMMAND& command,
                                uint8_t (&data)[kPassthroughRequestBytes]) {
    // Zeroing the whole request first makes every byte no field writes go out as 0.
    std::memset(data, 0, sizeof data);
    PutHead(data, AtaPassthroughSubFunction(command), enclosure, slot);
    // The seven task-file bytes fill offsets 6 to 12 in this order and end just before the
    // enclosure byte at 13.
    const uint8_t regs[kAtaRegCount] = {command.features, command.sectorCount, command.lbaLow, command.lbaMid,
                                        command.lbaHigh,  command.device,      command.command};
    std::memcpy(data + kOffAtaRegs, regs, sizeof regs);
    // The block goes out whatever the direction.
    std::memcpy(data + kOffAtaData, command.data, sizeof command.data);
}

// A null reply counts as empty, so the command keeps the values PrepareAtaPassthrough gave it.
void DecodeAtaPassthroughReply(const uint8_t* reply, uint32_t replyLen, _ATA_PASSTHROUGH_COMMAND* command) {
    if (!reply) replyLen = 0;
    uint8_t* regs[kReplyAtaRegs] = {&command->status, &command->error, &command->sectorCount,
                                    &command->lbaLow, &command->lbaMid, &command->lbaHigh};
    // Reply bytes 0 to 5 become status, error, sector count and LBA low, mid and high. A short
    // reply fills only the leading ones; the rest keep their earlier values.
    for (uint32_t i = 0; i < kReplyAtaRegs && i < replyLen; ++i) *regs[i] = reply[i];
    // Data-in takes its block from reply offset 2, which overlaps the register bytes 2 to 5. The
    // copy is capped at the size of the command's data; for example, a 514-byte reply copies 512
    // bytes when the data field holds 512.
    if (command->direction == ATA_DIR_IN && replyLen > kReplyAtaData) {
        uint32_t n = replyLen - kReplyAtaData;
        if (n > sizeof command->data) n = sizeof command->data;
        std::memcpy(command->data, reply + kReplyAtaData, n);
    }
}

// The record must at least cover the head, and the CDB length must fit the cdb array. For
// data-out, the length must fit both the outbound cap and the record's data area; recordSize minus
// the head cannot underflow here because the earlier check guarantees recordSize is at least the
// head.
uint32_t CheckScsiPassthrough(const _SCSI_PASSTHROUGH_COMMAND* command, uint32_t recordSize) {
    if (!command || recordSize < kScsiPassthroughHead) return KIV_ERR_PARAM;
    if (command->cdbLength > sizeof command->cdb) return KIV_ERR_PARAM;
    if (command->direction == SCSI_DIR_OUT) {
        const uint32_t n = command->dataLength.get();
        if (n > kScsiPassthroughMaxOut || n > recordSize - kScsiPassthroughHead) return KIV_ERR_PARAM;
    }
    return KIV_OK;
}

void BuildScsiPassthroughRequest(uint8_t enclosure, uint8_t slot, const _SCSI_PASSTHROUGH_COMMAND& command,
                                 uint8_t (&data)[kPassthroughRequestBytes]) {
    std::memset(data, 0, sizeof data);
    PutHead(data, PT_SCSI, enclosure, slot);
    // An oversized CDB length copies nothing, so the CDB copy never reads past the array, although
    // byte 6 still carries the stated length.
    const uint8_t cdbLen = command.cdbLength <= sizeof command.cdb ? command.cdbLength : 0;
    data[kOffCdbLen] = command.cdbLength;
    // Flag 0x01 marks data-out. The has-data byte is 2 for either data direction and 0 for none.
    data[kOffScsiFlags] = command.direction == SCSI_DIR_OUT ? 0x01 : 0x00;
    data[kOffScsiHasData] = command.direction == SCSI_DIR_NONE ? 0 : 2;
    std::memcpy(data + kOffCdb, command.cdb, cdbLen);
    if (command.direction == SCSI_DIR_OUT) {
        uint32_t n = command.dataLength.get();
        if (n > kScsiPassthroughMaxOut) n = kScsiPassthroughMaxOut;   // callers check first
        std::memcpy(data + kOffScsiOut, command.data, n);
    }
}

uint32_t DecodeScsiPassthroughReply(const uint8_t* reply, uint32_t replyLen, _SCSI_PASSTHROUGH_COMMAND* command,
                                    uint32_t recordSize) {
    // The command is the front of a caller record of recordSize bytes, and its data area follows
    // the head.
    if (!command || recordSize < kScsiPassthroughHead) return KIV_ERR_PARAM;
    if (!reply) replyLen = 0;
    // A missing or empty reply reads as status 0, which means success with no data.
    const uint8_t status = replyLen > 0 ? reply[0] : 0;
    if (status != 0 && status != kScsiStatusGoodAlias) {
        // On a failing status, the CDB is zeroed and then overwritten with up to 6 leading reply
        // bytes, and 1 is returned. The data area and dataLength are left untouched.
        std::memset(command->cdb, 0, sizeof command->cdb);
        std::memcpy(command->cdb, reply, replyLen < kReplyScsiSense ? replyLen : kReplyScsiSense);
        return 1;
    }
    // The length the firmware states, bounded by the bytes that came with it
    // and by the caller's data area.
    uint32_t n = replyLen >= kReplyScsiLen + 4 ? rd32(reply + kReplyScsiLen) : 0;
    // The stated length sits at bytes 6 to 9 and the data starts at byte 10. Example: a 30-byte
    // reply stating 100 carries 20 bytes, so n is 20, and a data room of 16 cuts it to 16.
    const uint32_t carried = replyLen > kReplyScsiData ? replyLen - kReplyScsiData : 0;
    if (n > carried) n = carried;
    const uint32_t room = DataRoom(recordSize);
    if (n > room) n = room;
    if (n) std::memcpy(reinterpret_cast<uint8_t*>(command) + kScsiPassthroughHead, reply + kReplyScsiData, n);
    // dataLength reports the bytes actually copied, which is 0 when nothing came back.
    command->dataLength = n;
    return 0;
}

// Flow: prepare (which already changes the command), build, exchange into a zeroed reply buffer,
// then decode. A failed exchange returns its code before decoding, and a negative length is
// treated as 0.
uint32_t CKivlib::KivAtaPassthroughCmd(uint8_t enclosure, uint8_t slot, _ATA_PASSTHROUGH_COMMAND* command) {
    if (!command) return KIV_ERR_PARAM;
    PrepareAtaPassthrough(command);
    uint8_t data[kPassthroughRequestBytes];
    BuildAtaPassthroughRequest(enclosure, slot, *command, data);
    std::vector<uint8_t> reply(kPassthroughReplyCap, 0);
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_PASSTHRU, data, sizeof data, reply.data(), kPassthroughReplyCap, len);
    if (rc != KIV_OK) return rc;
    DecodeAtaPassthroughReply(reply.data(), len > 0 ? static_cast<uint32_t>(len) : 0, command);
    return KIV_OK;
}

// Checking first keeps the build step's own bounds from ever applying. After a completed exchange,
// the result is the decode's 0 or 1.
uint32_t CKivlib::KivScsiPassthroughCmd(uint8_t enclosure, uint8_t slot, _SCSI_PASSTHROUGH_COMMAND* command,
                                        uint32_t recordSize) {
    uint32_t rc = CheckScsiPassthrough(command, recordSize);
    if (rc != KIV_OK) return rc;
    uint8_t data[kPassthroughRequestBytes];
    BuildScsiPassthroughRequest(enclosure, slot, *command, data);
    std::vector<uint8_t> reply(kPassthroughReplyCap, 0);
    int32_t len = 0;
    rc = KivCmdReadWrite(CMD_PASSTHRU, data, sizeof data, reply.data(), kPassthroughReplyCap, len);
    if (rc != KIV_OK) return rc;
    return DecodeScsiPassthroughReply(reply.data(), len > 0 ? static_cast<uint32_t>(len) : 0, command, recordSize);
}

}  // namespace zv
