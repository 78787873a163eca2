// RAID controller protocol library: the object chain from CKivlib to
// CKivlibEx. One object talks to one controller through its bound transport.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kivlib/config_records.h"
#include "proto/enclosure.h"
#include "kivlib/firmware.h"
#include "proto/frame.h"
#include "proto/hwmon_records.h"
#include "proto/protocol.h"
#include "kivlib/records.h"
#include "proto/smart.h"
#include "proto/smart_records.h"
#include "transport/framed_session.h"
#include "kivlib/net_records.h"
#include "kivlib/setup.h"
#include "transport/kivinterface.h"

namespace zv {


constexpr uint32_t kKivReplyCap = 2048;       // reply capacity of the record reads
constexpr uint32_t kKivEventPageSize = 512;
constexpr uint32_t kKivMaxEventPages = 256;   // page numbers travel as one byte
constexpr int kKivLibVersion = 346;

// Exchange time-out in ms of a command code.
uintptr_t CommandTimeOutMs(uint8_t code);
// The time-out in ms the library gives one request over `transport`: the
// command code's own (CommandTimeOutMs), or, where the transport's own
// time-out bounds the requests, that time-out, except 60 s for a firmware
// block (extended function 0) and none for a reset.
uintptr_t ExchangeTimeOutMs(const KivInterface& transport, uint8_t code, const void* data, uint32_t dataLen);
// The controller frame rules (proto/frame.h), with the dump's secrets
// (kivlib/dump_secrets.h).
const FrameRules& RaidFrameRules();
// Whether a JBOD enclosure accepts the command code.
bool EnclosureAllowsCommand(uint8_t code);

// Decimal gigabytes to 512-byte blocks (gb * 10^9 / 512, truncated). 6 for a
// value that is NaN, infinite, negative or 2^64 blocks or more; else 0.
uint32_t GigabytesToBlocks(double gigabytes, uint64_t& blocks);
// Double to unsigned 64-bit, truncated; NaN and negatives give 0, values of
// 2^64 and more saturate.
uint64_t DoubleToU64(double v);

// Firmware counts clamped to what the records hold.
inline unsigned RaidSetVolumeCount(const sGUI_RAIDSET& s) { return s.volumeCount < 128 ? s.volumeCount : 128; }
inline unsigned RaidSetMemberCount(const sGUI_RAIDSET& s) { return s.memberCount < 32 ? s.memberCount : 32; }
inline unsigned RaidSetPriorMemberCount(const sGUI_RAIDSET& s) { return s.priorMemberCount < 32 ? s.priorMemberCount : 32; }
inline unsigned RaidSetFreeSegmentCount(const sGUI_RAIDSET& s) { return s.freeSegmentCount < 8 ? s.freeSegmentCount : 8; }


class CKivlib : public FramedSession {
public:
    CKivlib();
    ~CKivlib() override;

    static int KivGetLibVersion() { return kKivLibVersion; }

    // Session.
    uint32_t KivInitSession(KivInterface* transport) override;
    virtual KivInterface* KivGetInterface();
    bool IsValidHandle() const { return m_pInterface != nullptr; }
    int IsEnclosure();
    const sSYSTEM_INFO& CachedSysInfo() const { return m_sysInfo; }
    int32_t IsEnc() const { return m_iIsEnc; }
    int32_t TransferUnit() const { return m_transferUnit; }
    int32_t TableNumber() const { return m_tableNumber; }
    // Bytes of the event store (pages * 512), 0 when none.
    uint32_t EventStoreSize() const { return m_eventStoreSize; }

    // Records.
    virtual uint32_t KivGetSysInfo(sSYSTEM_INFO* info);
    virtual uint32_t KivGetRaidSetInfo(uint8_t index, sGUI_RAIDSET* set);
    virtual uint32_t KivGetVolSetInfo(uint8_t index, sGUI_VOLUMESET* volume);
    virtual uint32_t KivGetPhysicalDriveInfo(uint8_t slot, sGUI_PHY_DRV* drive);
    virtual uint32_t KivGetPhysicalDriveInfo(uint8_t enclosure, uint8_t slot, sGUI_PHY_DRV* drive);
    virtual uint32_t KivGetEnclosureProperty(uint8_t enclosure, sGUI_ENC_PROPERTY* property);

    // ==== RAID configuration, event log, hardware monitor ====================
    // (kivlib_config.cpp, kivlib_event.cpp, kivlib_hwmon.cpp)
    // Every operation returns a result code; 6 refuses an argument before any
    // exchange. List forms choose the request layout from the cached
    // interface type; on types 1 and 2 they send a slot bit map, which holds
    // slots 0..31 only (a higher slot is refused with 6).

    // RAID sets.
    virtual uint32_t KivCreateRaidSet(uint32_t bitmap, const char* name);
    // mode 1: the compatible layout holding at most 16 volume sets (type 3).
    virtual uint32_t KivCreateRaidSet(const _DEVICE_LIST* drives, const char* name, uint8_t mode);
    virtual uint32_t KivDelRaidSet(uint8_t index);
    virtual uint32_t KivActiveRaidSet(uint8_t index);
    virtual uint32_t KivOfflineRaidSet(uint8_t index);
    // changes may be absent. Volume indexes above 16 are refused in the
    // bit-map form; the list form takes at most 32 drives.
    virtual uint32_t KivExpandRaidSet(uint8_t index, uint32_t bitmap, const _VOL_MOD_LIST* changes);
    virtual uint32_t KivExpandRaidSet(uint8_t index, const _DEVICE_LIST* drives, const _VOL_MOD_LIST* changes);
    // Hot spares. type: HS_GLOBAL, HS_RAIDSET (raidSet = firmware index),
    // HS_ENCLOSURE. Type 3 sends one request per drive and stops at the
    // first failure.
    virtual uint32_t KivCreateHotSpare(uint32_t bitmap);
    virtual uint32_t KivCreateHotSpare(const _DEVICE_LIST* drives, uint8_t type, uint16_t raidSet);
    virtual uint32_t KivDeleteHotSpare(uint32_t bitmap);
    virtual uint32_t KivDeleteHotSpare(const _DEVICE_LIST* drives);

    // Volume sets. gt2tbMode: 0 64-bit LBA, 1 4 KB sectors.
    virtual uint32_t KivCreateVolSet(const _VOLUMESET_CAP* cap, uint8_t gt2tbMode);
    // count RAID-set firmware indexes (at most 8) in raidSets.
    virtual uint32_t KivCreateVolSetR5060(uint8_t count, const uint8_t* raidSets, const _VOLUMESET_CAP* cap,
                                          uint8_t gt2tbMode);
    virtual uint32_t KivModifyVolSet(const _NEW_VOLUMESET_CAP* cap);
    virtual uint32_t KivDelVolSet(uint8_t index);
    virtual uint32_t KivStartCheckVolume(uint8_t index);
    virtual uint32_t KivStopCheckVolume();
    virtual uint32_t KivLockEncryptedVolSet(uint8_t index);
    // scheduler <= 10, idle <= 9, scrubBadBlock <= 1, recomputeParity <= 1.
    virtual uint32_t KivSetScheduleVolumeCheck(uint8_t scheduler, uint8_t idle, uint8_t scrubBadBlock,
                                               uint8_t recomputeParity);

    // Pass-through disks and drives.
    virtual uint32_t KivCreatePassthroughDisk(const _PASS_DISK_CAP* cap);
    virtual uint32_t KivCreatePassthroughDisk(uint8_t enclosure, uint8_t slot, const _PASS_DISK_CAP* cap);
    virtual uint32_t KivModifyPassthroughDisk(const _PASS_DISK_CAP* cap);
    virtual uint32_t KivModifyPassthroughDisk(uint8_t enclosure, uint8_t slot, const _PASS_DISK_CAP* cap);
    virtual uint32_t KivDelPassthroughDisk(uint8_t slot);
    virtual uint32_t KivDelPassthroughDisk(uint8_t enclosure, uint8_t slot);
    // Blinks the lights of the slots in bitmap; 0 ends the identification.
    virtual uint32_t KivIdentifyDisk(uint32_t bitmap);
    // Type 3 only. mode 0 drive, 1 enclosure, 2 end; 255 = not given.
    virtual uint32_t DuvARAIdentifyDisk(uint8_t mode, uint8_t enclosure, uint8_t slot);
    virtual uint32_t KivFailDisk(uint8_t enclosure, uint8_t slot);

    // Event log. position (may be absent) receives the ring position.
    virtual uint32_t KivPollEvent(uint32_t* position);
    // Reads one 512-byte page into the page buffer.
    uint32_t KivGetEvent(uint8_t page);
    // Fills the event store with all events (newOnly 0) or the new ones;
    // count (may be absent) receives the number read.
    virtual uint32_t KivGetReqEventPage(uint8_t newOnly, int32_t* count);
    // Event index (0 = newest of the first page) from the store: 1 on
    // success, 0 when record is absent or index is outside the store.
    virtual int KivGetEventObject(int32_t index, sEVENT_DATA* record);
    virtual uint32_t KivClearEvent();
    // Bookkeeping of the event store.
    uint32_t EventsInStore() const { return m_eventsInStore; }
    uint32_t LastEventPosition() const { return m_lastEventPos; }
    uint32_t CurrentEventPosition() const { return m_curEventPos; }
    // Events the store holds: 16 per allocated page, at most eventCapacity.
    uint32_t EventStoreCapacity() const;

    // Hardware monitor (interface types other than 3). kind: HWM_*.
    virtual uint32_t KivGetHWMon(uint8_t kind, _HWMON_INFO* record);
    virtual uint32_t KivGetHWMon7310(_HWMON_7310* record);
    // Enclosure sensors (interface type 3; enclosure enclosureCount is the
    // controller itself). kind 0..4; 12 when the reply exceeds capacity.
    virtual uint32_t KivGetEnclosureDescriptor(uint8_t enclosure, uint8_t kind, uint8_t* buffer, uint32_t capacity);
    virtual uint32_t KivGetEnclosureHwMonitor(uint8_t enclosure, sSENSORS* sensors);
    // ==== end of RAID configuration, event log, hardware monitor ============

    // ==== Drive pass-through (kivlib_passthru.cpp) ============================
    // One ATA command to the drive at (enclosure, slot). The record is
    // adjusted first (sector count 0, or 1 for data in; LBA mid/high 0x4F/
    // 0xC2 when both are 0) and keeps that even when the exchange fails. On
    // success the registers (and, for data in, the block) are copied from the
    // reply bytes that arrived.
    virtual uint32_t KivAtaPassthroughCmd(uint8_t enclosure, uint8_t slot, _ATA_PASSTHROUGH_COMMAND* command);
    // One SCSI command. recordSize: the bytes the caller owns from the start
    // of the record (head and data area). 6 before any exchange for a CDB
    // longer than 16 bytes, more than 578 bytes to send, or a record too
    // small for the data it sends. 1 when the drive reported a bad status
    // (the first 6 reply bytes are then in cdb). Data received is bounded by
    // the reply and the record; dataLength receives its length.
    virtual uint32_t KivScsiPassthroughCmd(uint8_t enclosure, uint8_t slot, _SCSI_PASSTHROUGH_COMMAND* command,
                                           uint32_t recordSize = sizeof(_SCSI_PASSTHROUGH_COMMAND));

    // ==== setup data and settings (setup.cpp, setup_writers.cpp; setup.h) =====
    // The layout (0..3) of this controller's setup data, -1 when it has none
    // this library can address. Costs one identify exchange on every call.
    int DetermineTableNumber();
    // Reads setup pages into buffer at their own offsets (page n at n * 512):
    // all of them until firmware reports the end, or those covering `range`.
    // 12 when a page would pass capacity.
    uint32_t KivGetSetupPage(uint8_t* buffer, uint32_t capacity, const CFieldInfo* range);
    // One field (its bytes as `adjust` narrows them) into buffer; length
    // receives the number of bytes.
    uint32_t KivReadSetupData(uint32_t field, uint8_t* buffer, uint32_t capacity, uint32_t& length,
                              const CFieldInfo* adjust = nullptr);
    // length bytes into a field (at the offset `adjust` gives).
    uint32_t KivWriteSetupData(uint32_t field, const uint8_t* data, uint32_t length,
                               const CFieldInfo* adjust = nullptr);
    virtual uint32_t KivGetSystemConfigInfo(_SYS_CONFIG_INFO* record);
    virtual uint32_t KivGetAdvancedFeaturesInfo(_SYS_ADVANCED_FEATURES_INFO* record);

    // One-setting writers: a value outside the accepted range gives 6
    // without I/O; otherwise the field's write.
    virtual uint32_t KivSetReadAhead(uint8_t value);             // 0..10
    virtual uint32_t KivSetTLER(uint8_t value);                  // 0..4
    virtual uint32_t KivSetBufferThreshold(uint8_t value);       // 0..3
    virtual uint32_t KivSetTimeout(uint8_t value);               // 0..10
    virtual uint32_t KivSetRetryCount(uint8_t value);            // 0..1
    virtual uint32_t KivSetSMARTHddPoll(uint8_t value);          // 0..1
    virtual uint32_t KivSetCpuFanDetection(uint8_t value);       // 0..1
    virtual uint32_t KivSetAVStream(uint8_t value);              // 0..17
    virtual uint32_t KivSetDiskCache(uint8_t value);             // 0..2
    virtual uint32_t KivSetTruncateMode(uint8_t value);          // 0..2
    virtual uint32_t KivSetStaggerPowerOn(uint8_t value);        // 0..12
    virtual uint32_t KivSetHddReadAhead(uint8_t value);          // 0..2
    virtual uint32_t KivSetAutoActivate(uint8_t value);          // 0..1
    virtual uint32_t KivSetEmptyHddSlotLed(uint8_t value);       // 0..1
    virtual uint32_t KivSetHddSpinDownMode(uint8_t value);       // 0..9
    virtual uint32_t KivSetSataNCQ(uint8_t value);               // 0..1
    virtual uint32_t KivSetOptimizeAVRecording(uint8_t value);   // 0..3
    virtual uint32_t KivSetOptimizeAVEdition(uint8_t value);     // 0..4
    virtual uint32_t KivSetHddQueueDepth(uint8_t value);         // 0..5
    virtual uint32_t KivSetVolumeDataReadAhead(uint8_t value);   // 0..3
    virtual uint32_t KivSetHddLowPowerIdleMode(uint8_t value);   // 0..6
    virtual uint32_t KivSetHddLowRPMMode(uint8_t value);         // 0..6
    virtual uint32_t KivSetSASMux(uint8_t value);                // 0..2
    virtual uint32_t KivSetSES2Support(uint8_t value);           // 0..1
    virtual uint32_t KivSetSATA150Support(uint8_t value);        // 0..1
    // 0..5; the stored byte's bit 0x80 is kept (read first).
    virtual uint32_t KivSetMaxCmdLen(uint8_t value);
    virtual uint32_t KivSetReadPerformanceMargin(uint8_t value);   // 0..30
    virtual uint32_t KivSetWritePerformanceMargin(uint8_t value);  // 0..30
    virtual uint32_t KivSetReadAndDiscardParityData(uint8_t value);  // 0..1
    virtual uint32_t KivSetSMARTPollingInterval(uint8_t value);  // 0..11
    virtual uint32_t KivSetSMARTOptionForHdd(uint8_t value);     // 0..2
    // setting 0..2 (fields 110..112), value 0..3.
    virtual uint32_t KivSetSataHddSpeed(uint8_t setting, uint8_t value);
    virtual uint32_t KivSetWriteSameForInit(uint8_t value);      // 0..2
    virtual uint32_t KivSetHotPluggedDiskForRebuilding(uint8_t value);  // 0..2
    // Ports 1..7167 and 8192..65535; 72 without a management port.
    virtual uint32_t KivSetHTTPPort(uint16_t port);
    virtual uint32_t KivSetTelnetPort(uint16_t port);
    virtual uint32_t KivSetSMTPPort(uint16_t port);

    // Settings sent as their own commands.
    virtual uint32_t KivMuteBeeper();
    virtual uint32_t KivSetBeeper(uint8_t value);                // 0 disabled, 1 enabled
    virtual uint32_t KivSetHostMode(uint8_t value);              // 0 RAID, 1 JBOD
    virtual uint32_t KivSetRebuildPriority(uint8_t value);       // 0..3
    // ATA controllers take 0..3 (sent as 3 - value); others any value.
    virtual uint32_t KivSetMaxAtaMode(uint8_t value);

    // Reset and clock (kivlib_clock.cpp). A reset that gets no reply is a
    // success: the controller restarts instead of answering.
    virtual uint32_t KivResetController();
    // Sets the controller clock to the host's time: local time (utc 0) or
    // UTC (6 when the controller has no UTC clock).
    virtual uint32_t KivSetTime(uint8_t utc);
    // The platform whose clock KivSetTime reads (tests hand a stand-in;
    // null: the process's own).
    void SetHostPlatform(Platform* platform) { m_hostPlatform = platform; }
    // ==== end of setup data and settings ===================================

    // ==== firmware download (firmware.cpp; firmware.h) ======================
    // Sends an image held in memory in 512-byte blocks (the same request
    // carries any download firmware takes through function 0, such as a key
    // file): 6 for an absent, empty or over 16 MiB image, with nothing sent;
    // otherwise the result of the last block sent (a failing block ends it);
    // 1 when the download progress asked it to stop.
    virtual uint32_t KivUpdateFirmware(const uint8_t* image, uint32_t length);
    // Reads the file whole, then sends it: 6 for an absent, empty or longer
    // than 511 characters path, 72 on firmware not above V1.42, 7 and 6 as
    // ReadFirmwareImage gives them.
    virtual uint32_t KivUpdateFirmware(const char* path);
    // Writes back every field a configuration file restores (table flag
    // 0x04) that `layout` has, in field order, each from its offset in
    // `data`, whole or not at all as far as the controller allows: the
    // setup pages are read first (a failed read writes nothing); the first
    // write that fails ends it and the fields written, the failed one
    // included, get their previous values again. The termination signals
    // wait until it is done. The result is the first failure's; `report`
    // (may be null) tells how it ended. 6, with nothing read or written,
    // when a field lies beyond size. Firmware that serves no setup pages
    // (not above V1.42) is written without a roll-back.
    uint32_t KivRestoreSetupFields(const uint8_t* data, size_t size, int layout,
                                   SetupRestoreReport* report = nullptr);
    // Told of every block a download gets taken (null: nobody).
    void SetDownloadProgress(DownloadProgress* progress) { m_progress = progress; }
    // The file system image files are read through (tests hand a stand-in;
    // null: the process's own).
    void SetFileSystem(FileSystem* files) { m_files = files; }
    FileSystem* Files() const { return m_files; }
    // ==== end of firmware download ==========================================

    // ==== key material (keys.cpp; keys.h) ===================================
    // A key buffer for the encrypted volume sets without a key among those at
    // the 0-based map positions given (count 0: every volume set), each with
    // a new key text from the host's random source. 1 for a position not in
    // the map, when no selected volume set qualifies, or when the random
    // source fails; 12 (bufferLength set to 0) when the buffer is too small;
    // 6 for absent arguments or more than 128 positions, before any read.
    virtual uint32_t KivGenerateAESKeyBuffer(uint8_t count, const uint8_t* positions, uint32_t* bufferLength,
                                             uint8_t* buffer);
    // The platform whose random source key texts come from (null: the
    // host's own).
    Platform& HostPlatform() { return m_hostPlatform ? *m_hostPlatform : DefaultPlatform(); }
    // ==== end of key material ===============================================

    // ==== management port, mail, SNMP, NTP (netcfg.cpp; netcfg.h) ==========
    // "Port" below: the controller must have its management port (the
    // system information's hasEthernet), else 72 without I/O. Addresses are
    // dotted IPv4 texts (ParseIpv4Text); an absent or unparsable one gives 6.
    // Record reads: every field is read and copied only when it was read
    // (the rest keeps the pre-fill); the result is that of the first field
    // read that failed, 0 when all were read.
    // Port; the caller zero-fills. currentIp and macAddress from the cache.
    virtual uint32_t KivGetOnBoardNetInfo(_NET_INFO* info);
    virtual uint32_t KivGetMailInfo(_MAIL_CONFIG* config);       // zero-filled first
    // Pre-filled with spaces (level 0). On layouts without the path (field
    // 53, layout 0 only) the result is that of the level read.
    virtual uint32_t KivGetSnmpInfo(_SNMP_CONFIG* config);
    virtual uint32_t KivGetNtpInfo(_NTP_CONFIG* config);         // addresses pre-filled with spaces
    // Commands of their own (0x39, 0x17, 0x37).
    virtual uint32_t KivSetDhcpIp(uint8_t dhcp, const char* address);
    virtual uint32_t KivSetMacAddr(const uint8_t* mac);          // six bytes
    virtual uint32_t KivSetTermPort(uint8_t a, uint8_t b, uint8_t c);   // a, c 0..1; b 0..7
    virtual uint32_t KivSetEthernetMask(const char* address);    // port; field 17
    virtual uint32_t KivSetGatewayIp(const char* address);       // port; field 29
    virtual uint32_t KivSetMailSmtpIp(const char* address);      // port; field 42
    // Port. The account name (at most 49 characters) and password (at most
    // 19) that are given are written, name first; anything longer refuses
    // both with 6 before any write, and a failed name write ends it. With
    // both given the stored name is read first (a failed read writes
    // nothing) and a failed password write puts it back.
    virtual uint32_t KivSetMailSmtpLoginAccount(const char* name, const char* password);
    // index 0 the sender, 1..4 the recipients: all 70 bytes of the entry.
    virtual uint32_t KivSetMailAddr(uint32_t index, const _MAIL_ADDR* entry);
    // level 0..4, recipient 1..4 (recipient 1 in field 39, the others in
    // their byte of field 99); port.
    virtual uint32_t KivSetMailEvtLevel(uint32_t level, uint32_t recipient);
    // Stores 1 for any non-zero value; fields 40 and 100; port.
    virtual uint32_t KivSetMailNoEvtFor24Hours(uint32_t value, uint32_t recipient);
    virtual uint32_t KivSetSnmpTrapIp(uint32_t index, const char* address);   // port; index 0..2
    virtual uint32_t KivSetSnmpTrapPort(uint32_t index, uint16_t port);       // index 0..2
    // Texts cut to their field (community 16, the others 32 bytes) and
    // zero-filled; contact, name and location need the port.
    virtual uint32_t KivSetSnmpCommunity(const char* text);
    virtual uint32_t KivSetSnmpContact(const char* text);
    virtual uint32_t KivSetSnmpName(const char* text);
    virtual uint32_t KivSetSnmpLocation(const char* text);
    virtual uint32_t KivSetSnmpEvtLevel(uint32_t level);         // 0..4; port
    virtual uint32_t KivSetNtpIp(uint32_t index, const char* address);   // port; index 0..1
    virtual uint32_t KivSetTimeZone(uint8_t zone);               // 0..74
    virtual uint32_t KivSetDayLightSaving(uint8_t value);        // 0 enabled, 1 disabled
    // ==== end of management port, mail, SNMP, NTP ==========================

    // Identification, passwords, identity strings.
    virtual uint32_t KivSetSerial(const char* serial);
    virtual uint32_t KivSetVendor(const char* vendor);
    virtual uint32_t KivSetModel(const char* model);
    // record: at least 44 bytes.
    virtual uint32_t KivGetIdentifyString(uint8_t* record);
    virtual uint32_t KivIdentify();
    uint32_t KivGetModelNumber(uint32_t& number);
    virtual uint32_t KivSetPassword(const char* password);
    virtual uint32_t KivChkPassword(const char* password);
    virtual uint32_t KivLogOut();

    // Exchange.
    virtual uint32_t KivCmdReadWrite(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                                     uint32_t replyCap, int32_t& replyLen);
    virtual uint32_t KivHelpBuildDeviceMap(_DRV_MAP* map);
    virtual uint32_t KivHelpBuildRaidSetMap(_RAID_MAP* map);
    virtual uint32_t KivHelpBuildVolumeSetMap(_VOL_MAP* map);
    virtual int32_t KivDoIO(_IF_CMD_BLOCK* block);

    // The extended request (code 31) of function fn: its parameters from
    // data byte 10, zero-filled to dataLen bytes (525 for most functions).
    // 6 when the parameters do not fit.
    uint32_t KivExtRequest(uint8_t fn, const void* params, uint32_t paramLen, uint8_t* reply,
                           uint32_t replyCap, int32_t& replyLen, uint32_t dataLen = kExtRequestDataLen);

protected:
    // The exchange's transport step goes through KivDoIO.
    int32_t ExchangeIO(_IF_CMD_BLOCK* block) override { return KivDoIO(block); }
    // Writes one byte into a field when value <= max; 6 otherwise.
    uint32_t WriteSettingByte(uint32_t field, uint8_t value, uint8_t max);
    uint32_t WritePortSetting(uint32_t field, uint16_t port);
    template <size_t N>
    uint32_t ReadRecordBytes(const SetupRecordByte (&fields)[N], uint8_t* bytes, int missing);
    // Management port and alert settings (netcfg.cpp): a field read into a
    // scratch buffer of `scratch` bytes, copied into dst (width bytes) only
    // when bytes arrived; an address, a text cut to width, one recipient's
    // byte of the mail fields.
    uint32_t ReadSettingInto(uint32_t field, void* dst, size_t width, uint32_t scratch);
    uint32_t WriteAddressSetting(uint32_t field, const char* text);
    uint32_t WriteTextSetting(uint32_t field, const char* text, size_t width, bool needsPort);
    uint32_t WriteRecipientByte(uint32_t firstField, uint32_t restField, uint32_t recipient, uint8_t value);
    // Sends a command with d data bytes (reply capacity 2048).
    uint32_t SendCommand(uint8_t code, const uint8_t* data, uint32_t dataLen);
    void FreeEventBuffers();

    sSYSTEM_INFO m_sysInfo;
    int32_t m_iIsEnc = 0;
    uint32_t m_eventsInStore = 0;
    uint32_t m_lastEventPos = 0;
    uint32_t m_curEventPos = 0;
    std::unique_ptr<uint8_t[]> m_eventPage;
    std::unique_ptr<uint8_t[]> m_eventStore;
    uint32_t m_eventStoreSize = 0;
    int32_t m_transferUnit = 0;
    int32_t m_tableNumber = -1;
    Platform* m_hostPlatform = nullptr;
    DownloadProgress* m_progress = nullptr;
    FileSystem* m_files = nullptr;
};

}  // namespace zv
