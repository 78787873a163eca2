// Constants of the SAS adapter's firmware protocol, shared by the library
// and the simulated adapter.
#pragma once
#include <cstdint>

namespace zv {

constexpr uint32_t kSasEventPageSize = 4096;

// Adapter flash: 512-byte blocks; the last 256 bytes sum to 0 modulo 256,
// the final byte being the checksum of the 255 before it. The identity texts
// end this many bytes before the end of the flash.
constexpr uint32_t kSasFlashBlockSize = 512;
constexpr uint32_t kSasFlashTailSize = 256;
constexpr uint32_t kSasModelStringBack = 42;
constexpr uint32_t kSasVendorStringBack = 80;

// Flash requests: code 0xF6, function byte first.
constexpr uint8_t kSasCmdFlash = 0xF6;
constexpr uint8_t kSasFlashFnSize = 0;
constexpr uint8_t kSasFlashFnRead = 1;
constexpr uint8_t kSasFlashFnErase = 2;
constexpr uint8_t kSasFlashFnWrite = 3;
constexpr uint32_t kSasFlashReadDataLen = 511;    // function, address (LE32), 506 zero bytes
constexpr uint32_t kSasFlashWriteDataLen = 527;   // function, address (LE32), 10 zero bytes, one block
constexpr uint32_t kSasFlashWriteBlockAt = 15;    // where the block starts in the write request
constexpr uint32_t kSasFlashReplyCap = 4160;
constexpr uint32_t kSasFlashEraseReplyCap = 4;
// The largest flash an adapter can sensibly report; a larger size is not
// believed (nothing is sized from it).
constexpr uint32_t kSasFlashMaxSize = 16u * 1024u * 1024u;

// Device requests: code 0xF3, function byte, target, LUN.
constexpr uint8_t kSasCmdDevice = 0xF3;
constexpr uint8_t kSasDevFnHdInfo = 0;
constexpr uint8_t kSasDevFnExpInfo = 1;
constexpr uint8_t kSasDevFnPmInfo = 2;
constexpr uint8_t kSasDevFnGetConfig = 3;
constexpr uint8_t kSasDevFnSetConfig = 4;
constexpr uint8_t kSasDevFnLunInfo = 6;
constexpr uint8_t kSasDevFnSmartStatus = 8;
constexpr uint32_t kSasDevReplyCap = 2048;
constexpr uint32_t kSasDevSetReplyCap = 4160;
// Operation bytes of function 4.
constexpr uint8_t kSasHdOpCacheOff = 0, kSasHdOpCacheOn = 1, kSasHdOpSmartOff = 2, kSasHdOpSmartOn = 3,
                  kSasHdOpSpeed15 = 5, kSasHdOpSpeed30 = 6, kSasHdOpSpeed60 = 7, kSasHdOpSetId = 8;
constexpr uint8_t kSasMaxScsiId = 126;

// Event ring: code 0xF4.
constexpr uint8_t kSasCmdEvent = 0xF4;
constexpr uint8_t kSasEvFnPage = 0;
constexpr uint8_t kSasEvFnPoll = 1;
constexpr uint8_t kSasEvFnClear = 2;
constexpr uint32_t kSasEventRingEntries = 128;
constexpr uint32_t kSasEventEntrySize = 32;

// Device renumbering shares the flash code.
constexpr uint8_t kSasFlashFnRemap = 4;

// Pass-through: code 0xFA (SCSI) and 0xFB (ATA). Data bytes: direction,
// target, LUN, 12 zero bytes, then the command descriptor block (16 bytes)
// or the seven ATA registers (and 9 zero bytes), then the data out.
constexpr uint8_t kSasCmdScsiPass = 0xFA;
constexpr uint8_t kSasCmdAtaPass = 0xFB;
constexpr uint32_t kSasPassHeaderLen = 31;
constexpr uint32_t kSasPassCdbAt = 15;
constexpr uint32_t kSasPassDataOutMax = 4128;
constexpr uint32_t kSasAtaPassDataLen = 4159;
constexpr uint32_t kSasPassReplyCap = 4160;
constexpr uint8_t kSasDirNone = 0, kSasDirIn = 1, kSasDirOut = 2;

// SCSI operation codes the library sends through the pass-through.
constexpr uint8_t kScsiOpInquiry = 0x12;
constexpr uint8_t kScsiOpReceiveDiag = 0x1C;
constexpr uint8_t kScsiOpSendDiag = 0x1D;
constexpr uint8_t kScsiOpReportLuns = 0xA0;
// ATA commands.
constexpr uint8_t kAtaCmdSmart = 0xB0;
constexpr uint8_t kAtaCmdIdentify = 0xEC;
constexpr uint8_t kAtaCmdCheckPower = 0xE5;
constexpr uint8_t kAtaCmdDownloadMicrocode = 0x92;
constexpr uint8_t kAtaSmartLbaMid = 0x4F, kAtaSmartLbaHigh = 0xC2;

// SES diagnostic pages.
constexpr uint8_t kSesPageSupported = 0x00;
constexpr uint8_t kSesPageConfiguration = 0x01;
constexpr uint8_t kSesPageStatus = 0x02;
constexpr uint8_t kSesPageElementDescriptor = 0x07;
constexpr uint8_t kSesPageBusy = 0x09;
// The largest microcode image an enclosure or expander takes through the
// download microcode page.
constexpr uint32_t kSesMicrocodeMaxBytes = 16u << 20;
constexpr uint8_t kSesPageMicrocode = 0x0E;
// SES element types.
constexpr uint8_t kSesTypePowerSupply = 0x02;
constexpr uint8_t kSesTypeCooling = 0x03;
constexpr uint8_t kSesTypeTemperature = 0x04;
constexpr uint8_t kSesTypeEnclosure = 0x0E;
constexpr uint8_t kSesTypeVoltage = 0x12;
constexpr uint8_t kSesTypeArraySlot = 0x17;

}  // namespace zv
