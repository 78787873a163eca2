// Requests and replies of the drive pass-through (code 28): pure functions
// from records to request bytes and from reply bytes back to records.
#pragma once
#include <cstdint>

#include "proto/smart_records.h"
#include "proto/protocol.h"

namespace zv {

// Sub-function of an ATA command record: by its direction.
uint8_t AtaPassthroughSubFunction(const _ATA_PASSTHROUGH_COMMAND& command);

// Adjusts the caller's ATA record before it is sent: sector count 0 (1 for
// data in); LBA mid/high 0x4F/0xC2 when both are 0.
void PrepareAtaPassthrough(_ATA_PASSTHROUGH_COMMAND* command);

// The 639 request data bytes (after the code) of an ATA command.
void BuildAtaPassthroughRequest(uint8_t enclosure, uint8_t slot, const _ATA_PASSTHROUGH_COMMAND& command,
                                uint8_t (&data)[kPassthroughRequestBytes]);

// Copies the registers (reply bytes 0..5: status, error, sector count, LBA
// low, mid, high) and, for data in, the block (from reply offset 2) into
// the record, only as far as the reply carried them.
void DecodeAtaPassthroughReply(const uint8_t* reply, uint32_t replyLen, _ATA_PASSTHROUGH_COMMAND* command);

// 6 when the record cannot be sent as it is: no record, a CDB longer than
// 16 bytes, more than 578 bytes to send, or a record (recordSize bytes from
// its start) too small for the bytes it sends. Else 0.
uint32_t CheckScsiPassthrough(const _SCSI_PASSTHROUGH_COMMAND* command, uint32_t recordSize);

// The 639 request data bytes of a SCSI command (checked first).
void BuildScsiPassthroughRequest(uint8_t enclosure, uint8_t slot, const _SCSI_PASSTHROUGH_COMMAND& command,
                                 uint8_t (&data)[kPassthroughRequestBytes]);

// Decodes a SCSI reply of replyLen bytes into the record (recordSize bytes
// owned from its start). Reply byte 0 is the drive status (0xE1 counts as
// good). Bad status: cdb becomes the first 6 reply bytes (zeros where the
// reply is shorter), result 1. Good status: the data length at reply bytes
// 6..9 is bounded by what the reply carried after offset 10 and by the
// record's data area; that many bytes are copied to data, dataLength holds
// the number copied, result 0.
uint32_t DecodeScsiPassthroughReply(const uint8_t* reply, uint32_t replyLen, _SCSI_PASSTHROUGH_COMMAND* command,
                                    uint32_t recordSize);

}  // namespace zv
