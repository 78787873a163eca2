// The one-setting writers: each accepts its own range of values and writes
// one setup field; and the settings that travel as commands of their own.
#include <cstring>

#include "kivlib/kivlib.h"

namespace zv {

// Rejects a value above max with KIV_ERR_PARAM before anything is sent, so an out-of-range setting
// never reaches the controller. Otherwise it writes the single byte and passes on
// KivWriteSetupData's result. Zero always passes. For example, KivSetTLER(5) with max 4 returns
// KIV_ERR_PARAM, and KivSetTLER(4) writes 4.
uint32_t CKivlib::WriteSettingByte(uint32_t field, uint8_t value, uint8_t max) {
    if (value > max) return KIV_ERR_PARAM;
    return KivWriteSetupData(field, &value, 1);
}

// Each writer fixes its field and an inclusive upper bound; the lower bound is 0 because the value
// is unsigned. A bound of 1 allows only 0 or 1.
uint32_t CKivlib::KivSetReadAhead(uint8_t v) { return WriteSettingByte(FLD_READ_AHEAD, v, 10); }
uint32_t CKivlib::KivSetTLER(uint8_t v) { return WriteSettingByte(FLD_TLER, v, 4); }
uint32_t CKivlib::KivSetBufferThreshold(uint8_t v) { return WriteSettingByte(FLD_BUFFER_THRESHOLD, v, 3); }
uint32_t CKivlib::KivSetTimeout(uint8_t v) { return WriteSettingByte(FLD_TIMEOUT, v, 10); }
uint32_t CKivlib::KivSetRetryCount(uint8_t v) { return WriteSettingByte(FLD_RETRY_COUNT, v, 1); }
uint32_t CKivlib::KivSetSMARTHddPoll(uint8_t v) { return WriteSettingByte(FLD_SMART_HDD_POLL, v, 1); }
uint32_t CKivlib::KivSetCpuFanDetection(uint8_t v) { return WriteSettingByte(FLD_CPU_FAN, v, 1); }
// The bound 17 allows eighteen choices, 0..17.
uint32_t CKivlib::KivSetAVStream(uint8_t v) { return WriteSettingByte(FLD_AV_STREAM, v, 17); }
uint32_t CKivlib::KivSetDiskCache(uint8_t v) { return WriteSettingByte(FLD_DISK_WRITE_CACHE, v, 2); }
uint32_t CKivlib::KivSetTruncateMode(uint8_t v) { return WriteSettingByte(FLD_TRUNCATION, v, 2); }
uint32_t CKivlib::KivSetStaggerPowerOn(uint8_t v) { return WriteSettingByte(FLD_STAGGER_POWER_ON, v, 12); }
uint32_t CKivlib::KivSetHddReadAhead(uint8_t v) { return WriteSettingByte(FLD_HDD_READ_AHEAD, v, 2); }
uint32_t CKivlib::KivSetAutoActivate(uint8_t v) { return WriteSettingByte(FLD_AUTO_ACTIVATE, v, 1); }
uint32_t CKivlib::KivSetEmptyHddSlotLed(uint8_t v) { return WriteSettingByte(FLD_EMPTY_SLOT_LED, v, 1); }
uint32_t CKivlib::KivSetHddSpinDownMode(uint8_t v) { return WriteSettingByte(FLD_SPIN_DOWN, v, 9); }
uint32_t CKivlib::KivSetSataNCQ(uint8_t v) { return WriteSettingByte(FLD_SATA_NCQ, v, 1); }
uint32_t CKivlib::KivSetOptimizeAVRecording(uint8_t v) { return WriteSettingByte(FLD_OPT_AV_RECORDING, v, 3); }
uint32_t CKivlib::KivSetOptimizeAVEdition(uint8_t v) { return WriteSettingByte(FLD_OPT_AV_EDITION, v, 4); }
uint32_t CKivlib::KivSetHddQueueDepth(uint8_t v) { return WriteSettingByte(FLD_HDD_QUEUE_DEPTH, v, 5); }
uint32_t CKivlib::KivSetVolumeDataReadAhead(uint8_t v) { return WriteSettingByte(FLD_VOL_READ_AHEAD, v, 3); }
uint32_t CKivlib::KivSetHddLowPowerIdleMode(uint8_t v) { return WriteSettingByte(FLD_LOW_POWER_IDLE, v, 6); }
uint32_t CKivlib::KivSetHddLowRPMMode(uint8_t v) { return WriteSettingByte(FLD_LOW_RPM, v, 6); }
uint32_t CKivlib::KivSetSASMux(uint8_t v) { return WriteSettingByte(FLD_SAS_MUX, v, 2); }
uint32_t CKivlib::KivSetSES2Support(uint8_t v) { return WriteSettingByte(FLD_SES2_SUPPORT, v, 1); }
uint32_t CKivlib::KivSetSATA150Support(uint8_t v) { return WriteSettingByte(FLD_SATA150, v, 1); }
// The read and write margins both accept 0..30.
uint32_t CKivlib::KivSetReadPerformanceMargin(uint8_t v) { return WriteSettingByte(FLD_READ_MARGIN, v, 30); }
uint32_t CKivlib::KivSetWritePerformanceMargin(uint8_t v) { return WriteSettingByte(FLD_WRITE_MARGIN, v, 30); }
uint32_t CKivlib::KivSetReadAndDiscardParityData(uint8_t v) {
    return WriteSettingByte(FLD_READ_DISCARD_PARITY, v, 1);
}
uint32_t CKivlib::KivSetSMARTPollingInterval(uint8_t v) { return WriteSettingByte(FLD_SMART_POLL_INTERVAL, v, 11); }
uint32_t CKivlib::KivSetSMARTOptionForHdd(uint8_t v) { return WriteSettingByte(FLD_SMART_OPTION, v, 2); }
uint32_t CKivlib::KivSetWriteSameForInit(uint8_t v) { return WriteSettingByte(FLD_WRITE_SAME, v, 2); }
uint32_t CKivlib::KivSetHotPluggedDiskForRebuilding(uint8_t v) { return WriteSettingByte(FLD_HOT_PLUG_REBUILD, v, 2); }

// setting selects one of three consecutive fields, FLD_SATA_SPEED0 + 0..2. A setting of 3 or more
// is rejected before the field number is formed, so no field past FLD_SATA_SPEED0 + 2 can be
// written. The value itself must be 0..3; for example, setting 2 with value 3 writes 3 to
// FLD_SATA_SPEED0 + 2.
uint32_t CKivlib::KivSetSataHddSpeed(uint8_t setting, uint8_t value) {
    if (setting > 2) return KIV_ERR_PARAM;
    return WriteSettingByte(FLD_SATA_SPEED0 + setting, value, 3);
}

uint32_t CKivlib::KivSetMaxCmdLen(uint8_t value) {
    if (value > 5) return KIV_ERR_PARAM;
    // Firmware keeps a flag of its own in bit 7 of this byte.
    uint8_t stored[1024];
    uint32_t len = 0;
    // The stored byte is read first so that the firmware's bit 7 can be carried over. If the read
    // fails, its code is returned and nothing is written.
    uint32_t rc = KivReadSetupData(FLD_MAX_CMD_LEN, stored, sizeof stored, len);
    if (rc != KIV_OK) return rc;
    // A value of 5 or less never sets bit 7, so the OR only brings back the stored flag. For
    // example, stored 0x83 with value 2 writes 0x82. If the read returned no bytes, bit 7 is
    // written as 0.
    const uint8_t byte = static_cast<uint8_t>(value | (len > 0 ? (stored[0] & 0x80) : 0));
    return KivWriteSetupData(FLD_MAX_CMD_LEN, &byte, 1);
}

// The port checks come before the Ethernet check, so a bad port gives KIV_ERR_PARAM even on a
// controller without Ethernet.
uint32_t CKivlib::WritePortSetting(uint32_t field, uint16_t port) {
    // 7168..8191 belong to the firmware itself.
    if (port == 0 || (port >= 7168 && port < 8192)) return KIV_ERR_PARAM;
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    uint8_t bytes[2];
    // The 16-bit port is packed by wr16 into the two bytes that make up the field's data.
    wr16(bytes, port);
    return KivWriteSetupData(field, bytes, sizeof bytes);
}

uint32_t CKivlib::KivSetHTTPPort(uint16_t port) { return WritePortSetting(FLD_HTTP_PORT, port); }
uint32_t CKivlib::KivSetTelnetPort(uint16_t port) { return WritePortSetting(FLD_TELNET_PORT, port); }
uint32_t CKivlib::KivSetSMTPPort(uint16_t port) { return WritePortSetting(FLD_SMTP_PORT, port); }

// ---- settings with commands of their own ------------------------------------

uint32_t CKivlib::SendCommand(uint8_t code, const uint8_t* data, uint32_t dataLen) {
    // The reply is received into this local buffer and then dropped. Callers see only
    // KivCmdReadWrite's return code, and the reply length is ignored.
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    return KivCmdReadWrite(code, data, dataLen, reply, sizeof reply, len);
}

// This command carries no data bytes.
uint32_t CKivlib::KivMuteBeeper() { return SendCommand(CMD_MUTE_BEEPER, nullptr, 0); }

uint32_t CKivlib::KivSetBeeper(uint8_t value) {
    if (value > 1) return KIV_ERR_PARAM;
    return SendCommand(CMD_SET_BEEPER, &value, 1);
}

uint32_t CKivlib::KivSetHostMode(uint8_t value) {
    if (value > 1) return KIV_ERR_PARAM;
    return SendCommand(CMD_SET_HOSTMODE, &value, 1);
}

// The priority accepts four levels, 0..3.
uint32_t CKivlib::KivSetRebuildPriority(uint8_t value) {
    if (value > 3) return KIV_ERR_PARAM;
    return SendCommand(CMD_SET_REBUILD_PRIO, &value, 1);
}

// Only interfaceType 1 is range-checked and remapped here. Any other interface type sends the
// value unchanged, with no bound.
uint32_t CKivlib::KivSetMaxAtaMode(uint8_t value) {
    // ATA controllers number their modes the other way round.
    if (m_sysInfo.interfaceType == 1) {
        if (value > 3) return KIV_ERR_PARAM;
        // Mirrors 0..3, giving 0→3, 1→2, 2→1 and 3→0.
        value = static_cast<uint8_t>(3 - value);
    }
    return SendCommand(CMD_SET_MAX_ATA, &value, 1);
}

}  // namespace zv
