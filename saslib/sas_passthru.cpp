// SCSI and ATA commands through the SAS adapter, the SCSI commands built on
// them, and the S.M.A.R.T. operations of ATA disks.
#include <cstring>
#include <vector>

#include "saslib/kivlib_sas.h"

namespace zv {

namespace {

// The first 31 data bytes of a pass-through request: direction, target,
// LUN, 12 zero bytes, then 16 bytes of command.
std::vector<uint8_t> PassHeader(uint8_t direction, uint8_t target, uint8_t lun, const uint8_t* command,
                                uint32_t commandLen) {
    // Zero-filled, so the bytes between the LUN and the command, and any command bytes past
    // commandLen, go out as zeros.
    std::vector<uint8_t> d(kSasPassHeaderLen, 0);
    d[0] = direction;
    d[1] = target;
    d[2] = lun;
    std::memcpy(d.data() + kSasPassCdbAt, command, commandLen);
    return d;
}

}  // namespace

uint32_t CKivlibSAS::KivSCSIPassthroughCmd(_SAS_SCSI_PASSTHROUGH_COMMAND* cmd, uint8_t target, uint8_t lun) {
    // A non-zero length with no buffer is refused unless the direction is none, where the data
    // pointer is never touched.
    if (!cmd || (cmd->length && !cmd->data && cmd->direction != kSasDirNone)) return KIV_ERR_PARAM;
    std::vector<uint8_t> d = PassHeader(cmd->direction, target, lun, cmd->cdb, sizeof cmd->cdb);
    if (cmd->direction == kSasDirOut && cmd->data) {
        // Outgoing data follows the header directly and is cut at kSasPassDataOutMax, so a longer
        // length sends only its first bytes.
        const uint32_t n = cmd->length < kSasPassDataOutMax ? cmd->length : kSasPassDataOutMax;
        d.insert(d.end(), cmd->data, cmd->data + n);
    }
    std::vector<uint8_t> reply(kSasPassReplyCap);
    uint32_t copied = 0;
    uint32_t rc = SASExchange(kSasCmdScsiPass, d.data(), static_cast<uint32_t>(d.size()), reply.data(),
                              static_cast<uint32_t>(reply.size()), &copied);
    // Only an inbound command copies the reply, bounded by both the bytes received and the
    // caller's length: 96 received with length 36 copies 36 and records 36.
    if (rc == KIV_OK && cmd->direction == kSasDirIn && cmd->data) {
        const uint32_t n = copied < cmd->length ? copied : cmd->length;
        std::memcpy(cmd->data, reply.data(), n);
        // What arrived, for the callers that bound their decoding by it.
        m_lastPassBytes = n;
    } else {
        // Reset on every other outcome, so ScsiIn never reports a count left by an earlier
        // command.
        m_lastPassBytes = 0;
    }
    return rc;
}

uint32_t CKivlibSAS::KivAtaPassthroughCmd(_SAS_ATA_PASSTHROUGH_COMMAND* cmd, uint8_t target, uint8_t lun) {
    if (!cmd) return KIV_ERR_PARAM;
    // The seven ATA task-file registers, in this order, take the place of the command bytes in the
    // header.
    const uint8_t regs[7] = {cmd->features, cmd->sectorCount, cmd->lbaLow,
                             cmd->lbaMid, cmd->lbaHigh, cmd->device, cmd->command};
    std::vector<uint8_t> d = PassHeader(cmd->direction, target, lun, regs, sizeof regs);
    // The ATA request always has the fixed size kSasAtaPassDataLen, whatever the direction, with
    // zero padding after the header.
    d.resize(kSasAtaPassDataLen, 0);
    if (cmd->direction == kSasDirOut) {
        uint32_t n = cmd->length < sizeof cmd->data ? cmd->length : sizeof cmd->data;
        std::memcpy(d.data() + kSasPassHeaderLen, cmd->data, n);
    }
    std::vector<uint8_t> reply(kSasPassReplyCap);
    uint32_t copied = 0;
    uint32_t rc = SASExchange(kSasCmdAtaPass, d.data(), static_cast<uint32_t>(d.size()), reply.data(),
                              static_cast<uint32_t>(reply.size()), &copied);
    // Any reply bytes overwrite cmd->data whatever the direction, bounded by the size of that
    // array.
    if (rc == KIV_OK && copied) std::memcpy(cmd->data, reply.data(), copied < sizeof cmd->data ? copied : sizeof cmd->data);
    return rc;
}

namespace {
// Wraps a 16-byte command into an inbound pass-through; got receives the bytes delivered on
// success and 0 on failure.
uint32_t ScsiIn(CKivlibSAS& lib, const uint8_t (&cdb)[16], uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                uint32_t* got) {
    _SAS_SCSI_PASSTHROUGH_COMMAND cmd;
    std::memcpy(cmd.cdb, cdb, sizeof cdb);
    cmd.direction = kSasDirIn;
    cmd.data = buf;
    cmd.length = len;
    uint32_t rc = lib.KivSCSIPassthroughCmd(&cmd, target, lun);
    // Read right after the call, which has just stored the count for this command.
    if (got) *got = rc == KIV_OK ? lib.LastPassBytes() : 0;
    return rc;
}
}  // namespace

uint32_t CKivlibSAS::scsi_get_diagnostic_page(uint8_t page, uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                              uint32_t* got) {
    // The length goes big-endian into bytes 3 and 4, keeping only its low 16 bits: len 0x1234
    // sends 0x12, 0x34.
    const uint8_t cdb[16] = {kScsiOpReceiveDiag, 0x01, page, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)};
    uint32_t rc = ScsiIn(*this, cdb, buf, len, target, lun, got);
    // A second try sends the same command, and its result and byte count replace those of the
    // first.
    if (rc != KIV_OK) rc = ScsiIn(*this, cdb, buf, len, target, lun, got);   // one more attempt
    return rc;
}

uint32_t CKivlibSAS::scsi_set_diagnostic_page(uint8_t page, uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun) {
    _SAS_SCSI_PASSTHROUGH_COMMAND cmd;
    // The parameter list length is encoded as in the receive case, from the same len that bounds
    // the data sent.
    const uint8_t cdb[16] = {kScsiOpSendDiag, 0x10, page, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)};
    std::memcpy(cmd.cdb, cdb, sizeof cdb);
    cmd.direction = kSasDirOut;
    cmd.data = buf;
    cmd.length = len;
    return KivSCSIPassthroughCmd(&cmd, target, lun);
}

uint32_t CKivlibSAS::scsi_inquiry(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun) {
    // The allocation length is a fixed 0xC0 (192), whatever len is; len only bounds the bytes
    // copied back.
    const uint8_t cdb[16] = {kScsiOpInquiry, 0, 0, 0, 0xC0, 0};
    return ScsiIn(*this, cdb, buf, len, target, lun, nullptr);
}

uint32_t CKivlibSAS::scsi_report_luns(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun, uint32_t* got) {
    // Allocation length in bytes 6 to 9 is a fixed 0x000000C0, again independent of len.
    const uint8_t cdb[16] = {kScsiOpReportLuns, 0, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x00};
    return ScsiIn(*this, cdb, buf, len, target, lun, got);
}

uint32_t CKivlibSAS::KivExeSMART(uint8_t op, uint8_t value, uint8_t* out, uint8_t target, uint8_t lun) {
    _SAS_ATA_PASSTHROUGH_COMMAND cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.command = kAtaCmdSmart;
    cmd.lbaMid = kAtaSmartLbaMid;
    cmd.lbaHigh = kAtaSmartLbaHigh;
    // op picks the feature-register value; ops 11 and 12 send a different command and clear the
    // two signature registers.
    switch (op) {
        case 0: cmd.features = 0xD0; cmd.direction = kSasDirIn; break;
        case 1: cmd.features = 0xD1; cmd.direction = kSasDirIn; break;
        case 4: cmd.features = 0xD4; cmd.lbaLow = value; break;
        case 5: cmd.features = 0xD5; cmd.sectorCount = 1; cmd.lbaLow = value; cmd.direction = kSasDirIn; break;
        case 7: cmd.features = 0xD8; break;
        case 8: cmd.features = 0xD9; break;
        case 9: cmd.features = 0xDA; break;
        case 11:
            cmd.command = kAtaCmdIdentify;
            cmd.lbaMid = cmd.lbaHigh = 0;
            cmd.direction = kSasDirIn;
            break;
        case 12:
            cmd.command = kAtaCmdCheckPower;
            cmd.lbaMid = cmd.lbaHigh = 0;
            break;
        default:
            // Unlisted op values return without sending anything.
            return kSasRcFailure;
    }
    // Only inbound commands ask for the whole data array; the others send length 0.
    if (cmd.direction == kSasDirIn) cmd.length = sizeof cmd.data;
    uint32_t rc = KivAtaPassthroughCmd(&cmd, target, lun);
    // out must hold the whole data array; bytes the reply did not fill stay zero from the memset.
    if (rc == KIV_OK && out) std::memcpy(out, cmd.data, sizeof cmd.data);
    return rc;
}

}  // namespace zv
