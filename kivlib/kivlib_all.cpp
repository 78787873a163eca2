// CKivlibALL: fibre channel, parallel SCSI and subsystem extras.
#include "kivlib/kivlib_all.h"

#include <cstring>
#include <memory>
#include <vector>

#include "kivlib/fibre_records.h"

namespace zv {

CKivlibALL::~CKivlibALL() = default;

uint32_t CKivlibALL::KivSetLCDTitleToIPAddress(uint32_t address) {
    // The address goes out most significant byte first behind a leading 0, so 0x0A000005 becomes
    // 0, 0x0A, 0x00, 0x00, 0x05. The reply lands in a local buffer and is dropped; only the status
    // is returned.
    const uint8_t params[5] = {0, static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                               static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    return KivExtRequest(EXT_LCD_TITLE, params, sizeof params, reply, sizeof reply, len);
}

uint32_t CKivlibALL::KivGetRTCInfo(uint8_t* buffer, uint32_t length) {
    // A null buffer is accepted only when nothing is asked for; with length 0 the request is still
    // sent and only its status comes back.
    if (!buffer && length) return KIV_ERR_PARAM;
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    const uint32_t rc = KivExtRequest(EXT_GET_RTC, nullptr, 0, reply, sizeof reply, len);
    // Nothing is copied on failure or when length is 0. A negative reply length counts as 0, and
    // BoundedCopy is given both the caller's length and the reply length.
    if (rc == KIV_OK && length) BoundedCopy(buffer, length, reply, len > 0 ? static_cast<size_t>(len) : 0);
    return rc;
}

uint32_t CKivlibALL::KivSetExpanderDhpm(const uint8_t* data, uint8_t value, uint8_t count) {
    // At most 16 data bytes fit behind the value byte, and data may be null only when count is 0.
    if (count > 16 || (count && !data)) return KIV_ERR_PARAM;
    uint8_t req[17] = {0};
    req[0] = value;
    if (count) std::memcpy(req + 1, data, count);
    // The full 17 bytes are always sent, so with count 3 the bytes from position 4 onward go out
    // as zeros.
    return SendCommand(CMD_SET_EXPANDER_DHPM, req, sizeof req);
}

// ---- parallel SCSI, power button, boot PHY ---------------------------------

uint32_t CKivlibALL::KivGetU320ScsiTargetConfig(_U320_SCSI_TARGET_CONFIG* config) {
    if (!config) return KIV_ERR_PARAM;
    const uint8_t defaults[6] = {1, 1, 1, 1, 0, 1};
    // The six preset bytes are copied over the start of the structure, so any field whose read
    // fails keeps its preset.
    std::memcpy(config, defaults, sizeof defaults);
    uint8_t buf[1024];
    uint32_t len = 0;
    // At most four QAS bytes are taken, one per channel.
    if (KivReadSetupData(FLD_SCSI_QAS, buf, sizeof buf, len) == KIV_OK) BoundedCopy(config->qas, 4, buf, len);
    // A successful read that returns no bytes also keeps the preset.
    if (KivReadSetupData(FLD_AUTO_SPEED_DOWN, buf, sizeof buf, len) == KIV_OK && len) config->autoSpeedDown = buf[0];
    // Only this last read's status reaches the caller, so a failure of the QAS or auto speed down
    // read is not reported.
    const uint32_t rc = KivReadSetupData(FLD_2TB_MODE, buf, sizeof buf, len);
    if (rc == KIV_OK && len) config->twoTbMode = buf[0];
    return rc;
}

uint32_t CKivlibALL::KivSetQas(uint8_t channel, uint8_t value) {
    if (channel > 3 || value > 1) return KIV_ERR_PARAM;
    _U320_SCSI_TARGET_CONFIG config;
    // Reading first means the write carries the other three channels' current values and changes
    // one byte of the four. Because the reader returns the 2TB mode read's status, a failing 2TB
    // read stops the write even when QAS itself was read.
    const uint32_t rc = KivGetU320ScsiTargetConfig(&config);
    if (rc != KIV_OK) return rc;
    config.qas[channel] = value;
    return KivWriteSetupData(FLD_SCSI_QAS, config.qas, sizeof config.qas);
}

uint32_t CKivlibALL::KivSetAutoSpeedDown(uint8_t value) { return WriteSettingByte(FLD_AUTO_SPEED_DOWN, value, 1); }
uint32_t CKivlibALL::KivSet2TBMode(uint8_t value) { return WriteSettingByte(FLD_2TB_MODE, value, 1); }
uint32_t CKivlibALL::KivSetBootPhyStatus(uint8_t value) { return WriteSettingByte(FLD_BOOT_PHY, value, 2); }
uint32_t CKivlibALL::KivSetNumberOfPower(uint8_t value) { return WriteSettingByte(FLD_POWER_BUTTON, value, 1); }

uint32_t CKivlibALL::KivGetNumberOfPower(uint8_t* value) {
    if (!value) return KIV_ERR_PARAM;
    // The buffer starts zeroed, so a successful read that returns no bytes gives 0.
    uint8_t buf[2048] = {0};
    uint32_t len = 0;
    const uint32_t rc = KivReadSetupData(FLD_POWER_BUTTON, buf, sizeof buf, len);
    if (rc == KIV_OK) *value = buf[0];
    return rc;
}

// ---- password and unit serial number -----------------------------------------

namespace {
// A buffer that held a secret is cleared when it goes.
struct SecretBuffer {
    uint8_t b[64] = {0};
    // Writing through a volatile pointer keeps the compiler from dropping the clearing as stores
    // to a buffer that is about to die.
    ~SecretBuffer() {
        volatile uint8_t* p = b;
        for (size_t i = 0; i < sizeof b; ++i) p[i] = 0;
    }
};
}  // namespace

uint32_t CKivlibALL::KivGetPassword(uint8_t* buffer, uint32_t capacity) {
    if (!buffer || capacity == 0) return KIV_ERR_PARAM;
    SecretBuffer password;
    uint8_t length[64] = {0};
    uint32_t len = 0;
    uint32_t rc = KivReadSetupData(FLD_PASSWORD, password.b, sizeof password.b, len);
    if (rc != KIV_OK) return rc;
    // `len` is reused by the next read, so the password's byte count is saved before the length
    // field is read.
    const uint32_t stored = len;
    rc = KivReadSetupData(FLD_PASSWORD_LENGTH, length, sizeof length, len);
    if (rc != KIV_OK) return rc;
    // The capacity is checked against the length byte, and nothing is written on failure. With a
    // length of 12 and 8 bytes read, 8 bytes are copied; with a length of 5 and 8 bytes read, 5
    // bytes are copied.
    if (capacity < length[0]) return KIV_ERR_PARAM;
    // A stored length beyond the field is not read past the field.
    std::memcpy(buffer, password.b, length[0] < stored ? length[0] : stored);
    return KIV_OK;
}

uint32_t CKivlibALL::SendUnitSerial(const uint8_t (&field)[16]) {
    // The request is 33 bytes: a count byte of 15, the 15 signature bytes, a space at position 16
    // and the 16 serial bytes at 17..32.
    uint8_t data[33];
    data[0] = 15;
    std::memcpy(data + 1, kSerialSignature, 15);
    data[16] = ' ';
    std::memcpy(data + 17, field, 16);
    return SendCommand(CMD_SET_UNIT_SERIAL, data, sizeof data);
}

uint32_t CKivlibALL::KivSetUnitSerial(const char* text, uint32_t length) {
    if (!text || length == 0 || length > 16) return KIV_ERR_PARAM;
    uint8_t field[16];
    // Spaces are filled in first so a short serial is padded: text "AB12" with length 8 gives
    // "AB12" and twelve spaces. strnlen stops at a terminator within the first length bytes, so
    // length only caps how much of text is read.
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, text, strnlen(text, length));
    // m_iIsEnc selects the command path and skips the setup field entirely; otherwise only the
    // setup field is written.
    if (m_iIsEnc) return SendUnitSerial(field);
    return KivWriteSetupData(FLD_UNIT_SERIAL, field, sizeof field);
}

// The length argument is unused; the text's own terminator decides how many characters are taken.
uint32_t CKivlibALL::KivSetEnclosureUnitSerialNumber(const char* text, uint32_t) {
    if (!text) return KIV_ERR_PARAM;
    // Scanning at most 17 characters is enough to tell a 17-character text from a terminated
    // 16-character one.
    const size_t n = strnlen(text, 17);
    if (n == 0 || n > 16) return KIV_ERR_PARAM;
    // Unlike KivSetUnitSerial, the padding here is zeros, not spaces.
    uint8_t field[16] = {0};
    std::memcpy(field, text, n);
    return SendUnitSerial(field);
}

uint32_t CKivlibALL::KivGetUnitSerial(uint8_t* buffer, uint32_t capacity) {
    if (!buffer || capacity < 16) return KIV_ERR_PARAM;
    uint8_t serial[64] = {0};
    uint32_t len = 0;
    const uint32_t rc = KivReadSetupData(FLD_UNIT_SERIAL, serial, sizeof serial, len);
    // Exactly 16 bytes are copied whatever the read length; bytes the read did not fill are 0 from
    // the zeroed buffer.
    if (rc == KIV_OK) std::memcpy(buffer, serial, 16);
    return rc;
}

// ---- fibre-channel ports ------------------------------------------------------------

namespace {

// Port p's four bytes of field 23: an offset adjustment into the field.
CFieldInfo PortBytes(uint8_t port) {
    // With four-byte ports, port 2 gives offset 8 and length 4 inside the field.
    return CFieldInfo(static_cast<int64_t>(port) * kFibrePortBytes, kFibrePortBytes, FI_ADD_OFFSET | FI_SET_LENGTH);
}

// Record `position` of `size` bytes inside a field.
CFieldInfo Record(uint32_t position, uint32_t size) {
    // The offset is position times size, widened to 64 bits before the multiply: position 3 of
    // 20-byte records starts at byte 60.
    return CFieldInfo(static_cast<int64_t>(position) * size, size, FI_ADD_OFFSET | FI_SET_LENGTH);
}

}  // namespace

uint32_t CKivlibALL::KivGetFibreConfig(uint8_t port, _FIBRE_CONFIG* config) {
    if (port >= kFibrePorts || !config) return KIV_ERR_PARAM;
    uint8_t buf[1024] = {0};
    uint32_t len = 0;
    const uint32_t rc = KivReadSetupData(FLD_FIBRE_PORTS, buf, sizeof buf, len);
    // Only an empty read returns without touching config. When bytes came back the port is
    // decoded, and rc is passed through either way.
    if (len == 0) return rc;
    const uint8_t* p = buf + port * kFibrePortBytes;
    std::memset(config, 0, sizeof *config);
    config->speed = p[0];
    config->topology = p[1];
    // The loop byte packs the identifier into its low four bits and the status into
    // kFibreLoopStatusBit; an identifier of up to 14 fits.
    config->loopId = p[2] & 0x0F;
    config->loopStatus = (p[2] & kFibreLoopStatusBit) ? 1 : 0;
    // The port's name: 21 00, the seed's first three bytes, then the seed's
    // last three bytes as a number plus 1 plus the port.
    const uint8_t* seed = m_sysInfo.fibreNameSeed;
    // Seed bytes 3..5 are read as a 24-bit number: with 00 00 FF and port 2 the sum is 0x102,
    // giving name bytes 00 01 02. Only the low 24 bits of the sum are kept.
    const uint32_t serial = ((static_cast<uint32_t>(seed[3]) << 16) | (seed[4] << 8) | seed[5]) + 1u + port;
    const uint8_t name[8] = {0x21, 0x00, seed[0], seed[1], seed[2], static_cast<uint8_t>(serial >> 16),
                             static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial)};
    std::memcpy(config->worldWideName, name, sizeof name);
    return rc;
}

uint32_t CKivlibALL::WriteFibrePort(uint8_t port, const _FIBRE_CONFIG& c, bool loopStatus) {
    // The fourth byte is written as 0 each time, whatever the field held there.
    const uint8_t bytes[4] = {c.speed, c.topology,
                              static_cast<uint8_t>(c.loopId | (loopStatus ? kFibreLoopStatusBit : 0u)), 0};
    const CFieldInfo at = PortBytes(port);
    return KivWriteSetupData(FLD_FIBRE_PORTS, bytes, sizeof bytes, &at);
}

// Reads the port, changes one thing and writes its four bytes back. The
// speed, topology and loop identifier writers keep the loop status as read:
// changing the link speed must not change it.
template <typename Change>
uint32_t CKivlibALL::UpdateFibrePort(uint8_t port, uint8_t value, uint8_t max, Change change) {
    // The range check comes before any read, so an out-of-range value writes nothing; a failed
    // read also writes nothing.
    if (port >= kFibrePorts || value > max) return KIV_ERR_PARAM;
    _FIBRE_CONFIG c;
    const uint32_t rc = KivGetFibreConfig(port, &c);
    if (rc != KIV_OK) return rc;
    change(c, value);
    // For KivSetFibreConfigLoopStatus the changed c.loopStatus becomes the bit here; for the other
    // setters it is the value just read.
    return WriteFibrePort(port, c, c.loopStatus != 0);
}

uint32_t CKivlibALL::KivSetFibreConfigSpeed(uint8_t port, uint8_t speed) {
    return UpdateFibrePort(port, speed, 3, [](_FIBRE_CONFIG& c, uint8_t v) { c.speed = v; });
}

uint32_t CKivlibALL::KivSetFibreConfigTopology(uint8_t port, uint8_t topology) {
    return UpdateFibrePort(port, topology, 3, [](_FIBRE_CONFIG& c, uint8_t v) { c.topology = v; });
}

uint32_t CKivlibALL::KivSetFibreConfigLoopId(uint8_t port, uint8_t loopId) {
    return UpdateFibrePort(port, loopId, 14, [](_FIBRE_CONFIG& c, uint8_t v) { c.loopId = v; });
}

uint32_t CKivlibALL::KivSetFibreConfigLoopStatus(uint8_t port, uint8_t status) {
    return UpdateFibrePort(port, status, 1, [](_FIBRE_CONFIG& c, uint8_t v) { c.loopStatus = v; });
}

// ---- fibre-channel host names ---------------------------------------------------------

namespace {
// The largest host name list of any layout (4096 bytes on layout 3). A
// buffer of this size holds the whole field whatever the controller's
// layout, so choosing it asks the controller nothing: the field read itself
// finds the layout.
constexpr uint32_t LargestHostNameField() {
    // 1024 is a floor: a layout whose table lacks the field, or has a smaller one, does not lower
    // it.
    uint32_t size = 1024;
    for (int t = 0; t < kSetupLayouts; ++t) {
        CFieldInfo f;
        if (gettablefieldinfo(t, FLD_FIBRE_HOST_NAMES, &f) && f.Exists() && f.length > size)
            size = static_cast<uint32_t>(f.length);
    }
    return size;
}
constexpr uint32_t kHostNameFieldBuffer = LargestHostNameField();
// The assertion stops the build if the layout tables change this size.
static_assert(kHostNameFieldBuffer == 4096, "the host name list of layout 3");
}  // namespace

// Field 24 whole (the read gives the field's length in the controller's
// layout); `stored` receives the number of stored names.
uint32_t CKivlibALL::ReadHostNames(std::vector<uint8_t>* field, _FIBRE_HOST_WWNAME_LIST* list, uint32_t* stored) {
    // The vector starts at the largest size so any layout's field fits, then shrinks to what was
    // read. Names are decoded from those bytes even when rc reports a failure.
    field->assign(kHostNameFieldBuffer, 0);
    uint32_t len = 0;
    const uint32_t rc = KivReadSetupData(FLD_FIBRE_HOST_NAMES, field->data(), kHostNameFieldBuffer, len);
    field->resize(len);
    *stored = DecodeHostNames(field->data(), field->size(), list);
    return rc;
}

uint32_t CKivlibALL::KivGetFibreHostNameList(_FIBRE_HOST_WWNAME_LIST* list) {
    if (!list) return KIV_ERR_PARAM;
    std::vector<uint8_t> field;
    uint32_t stored = 0;
    // The raw field bytes are not needed here; only the decoded list and the status reach the
    // caller.
    return ReadHostNames(&field, list, &stored);
}

uint32_t CKivlibALL::KivAddFibreHostName(const _FIBRE_HOST_WWNAME* name) {
    // Only the first four name bytes are tested for zero, so a name that starts with four zero
    // bytes is refused even if its other bytes are not zero.
    if (!name || rd32(name->worldWideName) == 0) return KIV_ERR_PARAM;
    _FIBRE_HOST_WWNAME_LIST list;
    std::vector<uint8_t> field;
    uint32_t stored = 0;
    const uint32_t rc = ReadHostNames(&field, &list, &stored);
    if (rc != KIV_OK) return rc;
    // The list holds 20 names; a full one takes no more.
    if (stored >= kFibreMaxHostNames) return KIV_ERR_PARAM;
    // Duplicates are found by comparing all 8 name bytes with each decoded entry.
    for (uint8_t i = 0; i < list.count; ++i)
        if (std::memcmp(list.entry[i].worldWideName, name->worldWideName, 8) == 0) return KIV_ERR_PARAM;
    uint8_t record[kFibreHostNameBytes];
    EncodeHostName(*name, record);
    // The new record goes right after the last stored one: with 3 names stored it becomes record
    // 3, at byte 3 × kFibreHostNameBytes.
    const CFieldInfo at = Record(stored, kFibreHostNameBytes);
    return KivWriteSetupData(FLD_FIBRE_HOST_NAMES, record, sizeof record, &at);
}

uint32_t CKivlibALL::KivDelFibreHostName(uint8_t index) {
    _FIBRE_HOST_WWNAME_LIST list;
    std::vector<uint8_t> field;
    uint32_t stored = 0;
    uint32_t rc = ReadHostNames(&field, &list, &stored);
    if (rc != KIV_OK) return rc;
    // The index is bounded by the decoded count.
    if (index >= list.count) return KIV_ERR_PARAM;
    // Every later stored record moves one place down, as stored.
    for (uint32_t pos = index; pos + 1 < stored; ++pos) {
        const CFieldInfo at = Record(pos, kFibreHostNameBytes);
        rc = KivWriteSetupData(FLD_FIBRE_HOST_NAMES, field.data() + (pos + 1) * kFibreHostNameBytes,
                               kFibreHostNameBytes, &at);
        if (rc != KIV_OK) return rc;
    }
    const uint8_t empty[kFibreHostNameBytes] = {0};
    const CFieldInfo at = Record(stored - 1u, kFibreHostNameBytes);
    return KivWriteSetupData(FLD_FIBRE_HOST_NAMES, empty, sizeof empty, &at);
}

// ---- fibre-channel host filters -----------------------------------------------------------

struct CKivlibALL::FilterList {
    // Set only when a volume set at the port and LUN address was found; volume stays 0 while it is
    // false.
    bool found = false;
    uint32_t volume = 0;   // firmware index of the volume set
    _FIBRE_VOL_HOST_FILTER_LIST list;
};

namespace {
// 8 records of 20 bytes per volume set.
CFieldInfo FilterRecord(uint32_t volume, uint32_t position) {
    return Record(volume * kFibreFiltersPerVolume + position, kFibreFilterBytes);
}
// A volume presented on both channels (2) answers on port 0 and port 1.
bool PresentedOn(const sGUI_VOLUMESET& v, uint8_t port, uint8_t lunAddress) {
    const bool channel = v.scsiChannel == port || (v.scsiChannel == 2 && port <= 1);
    return channel && v.scsiId == lunAddress / 8 && v.scsiLun == lunAddress % 8;
}
}  // namespace

uint32_t CKivlibALL::ReadFilters(uint8_t port, uint8_t lunAddress, FilterList* out) {
    if (port >= kFibrePorts) return KIV_ERR_PARAM;
    // The map is heap-allocated and freed by the unique_ptr on every return.
    std::unique_ptr<_VOL_MAP> map(new _VOL_MAP());
    uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != KIV_OK) return rc;
    std::memset(&out->list, 0, sizeof out->list);
    // The loop runs over at most _VOL_MAP::kCapacity entries, whatever count says.
    const uint32_t count = map->count.get() < _VOL_MAP::kCapacity ? map->count.get() : _VOL_MAP::kCapacity;
    for (uint32_t i = 0; i < count; ++i) {
        // The first matching entry wins; later volume sets at the same address are not looked at.
        if (!PresentedOn(map->entry[i].vol, port, lunAddress)) continue;
        out->found = true;
        out->volume = map->entry[i].index.get();
        break;
    }
    // No match is not an error: found stays false and the list stays cleared.
    if (!out->found) return KIV_OK;
    // A volume whose records would end past the field gets 6 from the read.
    uint8_t buf[kFibreVolumeFilterBytes] = {0};
    uint32_t len = 0;
    // Each volume set's records form one block of kFibreVolumeFilterBytes, so volume n's block
    // starts at n times that size.
    const CFieldInfo at = Record(out->volume, kFibreVolumeFilterBytes);
    rc = KivReadSetupData(FLD_FIBRE_HOST_FILTERS, buf, sizeof buf, len, &at);
    if (rc != KIV_OK) return rc;
    // Only the len bytes read are decoded; the list's volume is then set from the firmware index,
    // truncated to a byte.
    DecodeFilters(buf, len, &out->list);
    out->list.volume = static_cast<uint8_t>(out->volume);
    return KIV_OK;
}

uint32_t CKivlibALL::KivGetFibreHostFilterList(uint8_t port, uint8_t lunAddress, _FIBRE_VOL_HOST_FILTER_LIST* list) {
    if (!list) return KIV_ERR_PARAM;
    FilterList f;
    const uint32_t rc = ReadFilters(port, lunAddress, &f);
    // The list is copied out on success, and also after a match whose filter read failed, in which
    // case the caller gets the cleared list.
    if (rc == KIV_OK || f.found) *list = f.list;
    return rc;
}

uint32_t CKivlibALL::KivAddFibreHostFilter(uint8_t port, uint8_t lunAddress, const _FIBRE_VOL_HOST_FILTER* filter) {
    // As with host names, only the first four name bytes are tested for zero.
    if (!filter || rd32(filter->worldWideName) == 0) return KIV_ERR_PARAM;
    FilterList f;
    const uint32_t rc = ReadFilters(port, lunAddress, &f);
    if (rc != KIV_OK) return rc;
    // No volume set there: nothing to add to (and no other volume's list to
    // write into).
    if (!f.found) return KIV_ERR_NO_SUCH_DEVICE;
    if (f.list.count >= kFibreFiltersPerVolume) return KIV_ERR_PARAM;
    // The first record of a volume carries its marker.
    const uint16_t marker = f.list.count == 0 ? FibreFilterMarker(port, lunAddress) : 0;
    uint8_t stored[kFibreFilterBytes];
    EncodeFilter(*filter, marker, stored);
    // The new filter becomes the next free record of the volume's block. For volume 3 with two
    // filters that is record 3 × 8 + 2 = 26, at byte 520 with 20-byte records. Records after the
    // first are written with marker 0.
    const CFieldInfo at = FilterRecord(f.volume, f.list.count);
    return KivWriteSetupData(FLD_FIBRE_HOST_FILTERS, stored, sizeof stored, &at);
}

uint32_t CKivlibALL::KivDelFibreHostFilter(uint8_t port, uint8_t lunAddress, uint8_t index) {
    FilterList f;
    uint32_t rc = ReadFilters(port, lunAddress, &f);
    if (rc != KIV_OK) return rc;
    if (!f.found) return KIV_ERR_NO_SUCH_DEVICE;
    if (f.list.count == 0 || index >= f.list.count) return KIV_ERR_PARAM;
    uint8_t stored[kFibreFilterBytes];
    // With 3 filters and index 0, record 0 gets entry 1 with entry 0's marker, record 1 gets entry
    // 2 with its own marker, and then record 2 is zeroed. Each position is re-encoded from the
    // decoded list.
    for (uint32_t pos = index; pos + 1 < f.list.count; ++pos) {
        // Record 0 keeps the volume's marker.
        const uint16_t marker = pos == 0 ? f.list.entry[0].marker.get() : f.list.entry[pos + 1].marker.get();
        EncodeFilter(f.list.entry[pos + 1], marker, stored);
        const CFieldInfo at = FilterRecord(f.volume, pos);
        rc = KivWriteSetupData(FLD_FIBRE_HOST_FILTERS, stored, sizeof stored, &at);
        // A failed write returns at once, with the earlier moves already written.
        if (rc != KIV_OK) return rc;
    }
    std::memset(stored, 0, sizeof stored);
    // The record that was last in use is zeroed after the moves.
    const CFieldInfo at = FilterRecord(f.volume, f.list.count - 1u);
    return KivWriteSetupData(FLD_FIBRE_HOST_FILTERS, stored, sizeof stored, &at);
}

// ---- the LEDs and power button of one subsystem model -------------------------------------

uint32_t CKivlibDov::DovTestLED(uint8_t mode) {
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    // The single mode byte is the only parameter; the reply is dropped and only the status is
    // returned.
    return m_ctl.KivExtRequest(EXT_TEST_LED, &mode, 1, reply, sizeof reply, len);
}

uint32_t CKivlibDov::DovSetLEDCtrl(uint8_t mode) {
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    return m_ctl.KivExtRequest(EXT_LED_CTRL, &mode, 1, reply, sizeof reply, len);
}

// Delegates to the bound controller's reader, so its null check and field read apply unchanged.
uint32_t CKivlibDov::DovReadPwrBtCtrl(uint8_t* value) { return m_ctl.KivGetNumberOfPower(value); }

uint32_t CKivlibDov::DovSetPwrBtCtrl(uint8_t value) { return m_ctl.KivSetNumberOfPower(value); }

}  // namespace zv
