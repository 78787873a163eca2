// Fuzz target: the SCSI pass-through reply decoder, with any reply into a
// record of any size, and the ATA reply decoder. The record's bytes past the
// size the caller owns must never change.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kivlib/passthru.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t room = (static_cast<uint32_t>(data[0]) << 8 | data[1]) % (zv::kScsiPassthroughMaxIn + 64);
    const uint8_t* reply = data + 2;
    const uint32_t len = static_cast<uint32_t>(size - 2);

    std::unique_ptr<zv::_SCSI_PASSTHROUGH_COMMAND> rec(new zv::_SCSI_PASSTHROUGH_COMMAND());
    uint8_t* bytes = reinterpret_cast<uint8_t*>(rec.get());
    std::memset(bytes, 0xA5, sizeof *rec);
    const uint32_t recordSize = room < sizeof *rec ? room : static_cast<uint32_t>(sizeof *rec);
    const uint32_t rc = zv::DecodeScsiPassthroughReply(reply, len, rec.get(), recordSize);
    if (rc > 1 && rc != 6) std::abort();
    for (size_t i = recordSize < 24 ? 24 : recordSize; i < sizeof *rec; ++i)
        if (bytes[i] != 0xA5) std::abort();
    if (rc == 0 && rec->dataLength.get() > (recordSize > 24 ? recordSize - 24 : 0)) std::abort();

    zv::_ATA_PASSTHROUGH_COMMAND ata;
    std::memset(&ata, 0, sizeof ata);
    ata.direction = data[0] & 3;
    zv::DecodeAtaPassthroughReply(reply, len, &ata);
    return 0;
}
