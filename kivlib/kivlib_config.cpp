// RAID configuration operations: RAID sets, hot spares, volume sets,
// consistency checks, pass-through disks, drive identification and failing
// a drive. Each operation checks its arguments, lays out one request (a few
// send one per drive) and returns the exchange's result.
#include <cstring>

#include "kivlib/kivlib.h"

namespace zv {

namespace {

// One exchange whose reply data are not used.
uint32_t Send(CKivlib& lib, uint8_t code, const uint8_t* data, uint32_t len) {
    uint8_t reply[kKivReplyCap];
    int32_t replyLen = 0;
    // The reply buffer is local and discarded; only the exchange status reaches the caller.
    return lib.KivCmdReadWrite(code, data, len, reply, sizeof(reply), replyLen);
}

// Extended request (code 31) of function fn with parameters from byte 10,
// zero-filled to 525 data bytes.
uint32_t SendExt(CKivlib& lib, uint8_t fn, const uint8_t* params, uint32_t paramLen) {
    uint8_t reply[kKivReplyCap];
    int32_t replyLen = 0;
    return lib.KivExtRequest(fn, params, paramLen, reply, sizeof(reply), replyLen);
}

// A device list is usable when present, not empty and within its capacity.
bool ListUsable(const _DEVICE_LIST* drives) {
    if (!drives) return false;
    // Every list-taking operation here tests this before sending, so a zero count or one above
    // kCapacity is refused with KIV_ERR_PARAM and nothing is sent.
    const uint32_t n = drives->count.get();
    return n != 0 && n <= _DEVICE_LIST::kCapacity;
}

// Slot bit map of a device list (enclosures ignored; duplicates set the same
// bit). A slot above 31 has no bit: it is refused rather than wrapped onto
// another drive.
uint32_t ListToBitmap(const _DEVICE_LIST* drives, uint32_t* bitmap) {
    *bitmap = 0;
    if (!ListUsable(drives)) return KIV_ERR_PARAM;
    const uint32_t n = drives->count.get();
    // Slots 0, 3 and 3 give 0x00000009. Enclosures play no part, so drives with the same slot in
    // different enclosures map to one bit.
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t slot = drives->drives[i].slot;
        if (slot >= kSlotBitmapSlots) return KIV_ERR_PARAM;
        *bitmap |= 1u << slot;
    }
    return KIV_OK;
}

// The 16 name bytes of a request: `fill` everywhere, the name copied over
// them when it has at most 16 characters. Returns false for a missing or
// longer name.
bool PutName(uint8_t* dst, const char* name, uint8_t fill) {
    // The fill is written before the name is checked, so a refused name still leaves 16 fill bytes
    // behind.
    std::memset(dst, fill, 16);
    if (!name) return false;
    // Reading at most 17 characters tells a 17-character name from a 16-character one. "RS01" with
    // fill ' ' becomes "RS01" and twelve spaces.
    const size_t n = strnlen(name, 17);
    if (n > 16) return false;
    std::memcpy(dst, name, n);
    return true;
}

// Writes the volume change triples (1, level, stripe) at base + 3v. A later
// entry for the same volume overwrites an earlier one. Volume indexes whose
// triple would not fit below `limit` are refused.
uint32_t PutVolumeChanges(uint8_t* data, size_t base, size_t limit, const _VOL_MOD_LIST* changes) {
    // A missing change list means no triples are written, and it is not an error.
    if (!changes) return KIV_OK;
    const unsigned n = changes->count <= _VOL_MOD_LIST::kCapacity ? changes->count : _VOL_MOD_LIST::kCapacity;
    // Every index is checked before any triple is written, so a refused list leaves data
    // untouched.
    for (unsigned i = 0; i < n; ++i) {
        const size_t at = base + 3u * changes->entry[i].volume;
        // With base 69 and limit 1023, volume 317 ends at 69 + 951 + 3 = 1023 and fits, while
        // volume 318 is refused.
        if (at + 3 > limit) return KIV_ERR_PARAM;
    }
    for (unsigned i = 0; i < n; ++i) {
        const _VOL_MOD_ENTRY& e = changes->entry[i];
        uint8_t* t = data + base + 3u * e.volume;
        t[0] = 1;
        t[1] = e.level;
        t[2] = e.stripe;
    }
    return KIV_OK;
}

// Capacity field of a creation request. Infinite, NaN, negative or
// unrepresentable capacities are refused.
uint32_t CapacityBlocks(double gigabytes, uint8_t* dst) {
    uint64_t blocks = 0;
    // A conversion failure is passed through unchanged and leaves dst unwritten.
    uint32_t rc = GigabytesToBlocks(gigabytes, blocks);
    if (rc != KIV_OK) return rc;
    wr64(dst, blocks);
    return KIV_OK;
}

// Channel byte of a volume record: bit 7 of the reply byte only selects the
// serial position of the extended layout, it is not part of the channel.
uint8_t RecordChannel(const sGUI_VOLUMESET& v) { return static_cast<uint8_t>(v.scsiChannel & 0x7F); }

// The six bytes channel .. transfer mode of a pass-through request: the
// record's value, or the volume's current one where the record says 255.
void PassDiskBytes(const _PASS_DISK_CAP& cap, const sGUI_VOLUMESET* cur, uint8_t* out) {
    const uint8_t want[6] = {cap.channel, cap.id, cap.lun, cap.taggedQueuing, cap.cacheMode, cap.transferMode};
    uint8_t have[6] = {0, 0, 0, 0, 0, 0};
    if (cur) {
        have[0] = RecordChannel(*cur);
        have[1] = cur->scsiId;
        have[2] = cur->scsiLun;
        have[3] = cur->taggedQueuing;
        have[4] = cur->cacheMode;
        have[5] = cur->transferMode;
    }
    // Without a current volume, as on creation, every byte is taken from the record, a kKeep value
    // included.
    for (int i = 0; i < 6; ++i) out[i] = (cur && want[i] == _PASS_DISK_CAP::kKeep) ? have[i] : want[i];
}

}  // namespace

// ---- RAID sets -------------------------------------------------------------

uint32_t CKivlib::KivCreateRaidSet(uint32_t bitmap, const char* name) {
    uint8_t data[20];
    wr32(data, bitmap);
    // PutName has already space-filled the name, so a missing or too long name becomes a 0 byte
    // followed by 15 spaces.
    if (!PutName(data + 4, name, ' ')) data[4] = 0;   // no name or too long: empty name
    // The request is 20 bytes: the 4-byte bitmap, then the 16 name bytes.
    return Send(*this, CMD_CREATE_RAID, data, sizeof(data));
}

uint32_t CKivlib::KivCreateRaidSet(const _DEVICE_LIST* drives, const char* name, uint8_t mode) {
    if (!ListUsable(drives)) return KIV_ERR_PARAM;
    // Controllers other than SAS take the drives as a slot bitmap through the bitmap overload.
    if (!IsSas(m_sysInfo)) {
        uint32_t bitmap = 0;
        uint32_t rc = ListToBitmap(drives, &bitmap);
        if (rc != KIV_OK) return rc;
        return KivCreateRaidSet(bitmap, name);
    }
    const uint32_t n = drives->count.get();
    if (n > 255) return KIV_ERR_PARAM;   // the count travels in one byte
    // Layout: the count at byte 0, bytes 1..3 zero, the name at 4..19, the mode at 20, then an
    // enclosure and slot pair per drive from byte 21. Only 21 + 2n bytes are sent, so three drives
    // make 27.
    uint8_t data[21 + 2 * 255] = {0};
    data[0] = static_cast<uint8_t>(n);
    if (!PutName(data + 4, name, 0)) std::memset(data + 4, 0, 16);
    data[20] = mode;
    for (uint32_t i = 0; i < n; ++i) {
        data[21 + 2 * i] = drives->drives[i].enclosure;
        data[22 + 2 * i] = drives->drives[i].slot;
    }
    return Send(*this, CMD_CREATE_RAID, data, 21 + 2 * n);
}

uint32_t CKivlib::KivDelRaidSet(uint8_t index) { return Send(*this, CMD_DEL_RAID, &index, 1); }
uint32_t CKivlib::KivActiveRaidSet(uint8_t index) { return Send(*this, CMD_ACTIVATE_RAID, &index, 1); }
uint32_t CKivlib::KivOfflineRaidSet(uint8_t index) { return Send(*this, CMD_OFFLINE_RAID, &index, 1); }

uint32_t CKivlib::KivExpandRaidSet(uint8_t index, uint32_t bitmap, const _VOL_MOD_LIST* changes) {
    // Layout: the index at byte 0, the bitmap at 1..4, then a triple per changed volume from byte
    // 5. All 57 bytes are always sent.
    uint8_t data[57] = {0};
    data[0] = index;
    wr32(data + 1, bitmap);
    // Triples for volume indexes 0..16 only.
    uint32_t rc = PutVolumeChanges(data, 5, sizeof(data) - 1, changes);
    if (rc != KIV_OK) return rc;
    return Send(*this, CMD_EXPAND_RAID, data, sizeof(data));
}

uint32_t CKivlib::KivExpandRaidSet(uint8_t index, const _DEVICE_LIST* drives, const _VOL_MOD_LIST* changes) {
    if (!ListUsable(drives)) return KIV_ERR_PARAM;
    if (!IsSas(m_sysInfo)) {
        uint32_t bitmap = 0;
        uint32_t rc = ListToBitmap(drives, &bitmap);
        if (rc != KIV_OK) return rc;
        return KivExpandRaidSet(index, bitmap, changes);
    }
    const uint32_t n = drives->count.get();
    if (n > kExpandMaxDrives) return KIV_ERR_PARAM;
    // Layout: the index at byte 0, the count at 1, bytes 2..4 zero, drive pairs from byte 5 and
    // volume triples from byte 69. All 1023 bytes are sent whatever the drive count.
    uint8_t data[1023] = {0};
    data[0] = index;
    data[1] = static_cast<uint8_t>(n);
    for (uint32_t i = 0; i < n; ++i) {
        data[5 + 2 * i] = drives->drives[i].enclosure;
        data[6 + 2 * i] = drives->drives[i].slot;
    }
    uint32_t rc = PutVolumeChanges(data, 69, sizeof(data), changes);
    if (rc != KIV_OK) return rc;
    return Send(*this, CMD_EXPAND_RAID, data, sizeof(data));
}

// ---- hot spares --------------------------------------------------------------

uint32_t CKivlib::KivCreateHotSpare(uint32_t bitmap) {
    uint8_t data[4];
    wr32(data, bitmap);
    return Send(*this, CMD_CREATE_HS, data, sizeof(data));
}

uint32_t CKivlib::KivCreateHotSpare(const _DEVICE_LIST* drives, uint8_t type, uint16_t raidSet) {
    if (!ListUsable(drives)) return KIV_ERR_PARAM;
    if (!IsSas(m_sysInfo)) {
        uint32_t bitmap = 0;
        uint32_t rc = ListToBitmap(drives, &bitmap);
        if (rc != KIV_OK) return rc;
        return KivCreateHotSpare(bitmap);
    }
    const uint32_t n = drives->count.get();
    uint32_t rc = KIV_OK;
    // One request is sent per drive. The loop stops at the first failure, and drives already made
    // spares stay spares.
    for (uint32_t i = 0; i < n && rc == KIV_OK; ++i) {
        // Each request starts with four 255 bytes, followed by the enclosure, the slot, the type
        // and the RAID set number in bytes 7..8.
        uint8_t data[9] = {255, 255, 255, 255, drives->drives[i].enclosure, drives->drives[i].slot, type, 0, 0};
        wr16(data + 7, raidSet);
        rc = Send(*this, CMD_CREATE_HS, data, sizeof(data));
    }
    return rc;
}

uint32_t CKivlib::KivDeleteHotSpare(uint32_t bitmap) {
    uint8_t data[4];
    wr32(data, bitmap);
    return Send(*this, CMD_DEL_HS, data, sizeof(data));
}

uint32_t CKivlib::KivDeleteHotSpare(const _DEVICE_LIST* drives) {
    if (!ListUsable(drives)) return KIV_ERR_PARAM;
    if (!IsSas(m_sysInfo)) {
        uint32_t bitmap = 0;
        uint32_t rc = ListToBitmap(drives, &bitmap);
        if (rc != KIV_OK) return rc;
        return KivDeleteHotSpare(bitmap);
    }
    // Each request is 2 * count + 4 bytes: 255 x 4, the drive, zeros.
    const uint32_t n = drives->count.get();
    uint8_t data[4 + 2 * _DEVICE_LIST::kCapacity];
    uint32_t rc = KIV_OK;
    for (uint32_t i = 0; i < n && rc == KIV_OK; ++i) {
        // data is reset for each drive, so only bytes 0..5 carry values and the rest are zero.
        std::memset(data, 0, sizeof(data));
        std::memset(data, 255, 4);
        data[4] = drives->drives[i].enclosure;
        data[5] = drives->drives[i].slot;
        rc = Send(*this, CMD_DEL_HS, data, 2 * n + 4);
    }
    return rc;
}

// ---- volume sets -------------------------------------------------------------

uint32_t CKivlib::KivCreateVolSet(const _VOLUMESET_CAP* cap, uint8_t gt2tbMode) {
    if (!cap || cap->tag.get() != _VOLUMESET_CAP::kTag) return KIV_ERR_PARAM;
    // Layout: the RAID set at byte 0, the name at 1..16, capacity blocks at 17..24, level through
    // transfer mode at 25..32, flags at 33 and encryption at 34. Bytes 35..40 stay zero.
    uint8_t data[41] = {0};
    data[0] = cap->raidSet;
    std::memcpy(data + 1, cap->name, 16);
    uint32_t rc = CapacityBlocks(cap->capacity.get(), data + 17);
    if (rc != KIV_OK) return rc;
    const uint8_t tail[8] = {cap->level, cap->stripe, cap->channel, cap->id,
                             cap->lun, cap->taggedQueuing, cap->cacheMode, cap->transferMode};
    std::memcpy(data + 25, tail, 8);
    // Bit 0 is foreground initialisation and bit 1 the above-2TB mode, each taken from the low bit
    // only: foregroundInit 1 with gt2tbMode 3 gives 0x03.
    data[33] = static_cast<uint8_t>((cap->foregroundInit & 1u) | ((gt2tbMode & 1u) << 1));
    data[34] = cap->encryption;
    return Send(*this, CMD_CREATE_VOL, data, sizeof(data));
}

uint32_t CKivlib::KivCreateVolSetR5060(uint8_t count, const uint8_t* raidSets, const _VOLUMESET_CAP* cap,
                                       uint8_t gt2tbMode) {
    if (!cap || cap->tag.get() != _VOLUMESET_CAP::kTag) return KIV_ERR_PARAM;
    if (count == 0 || count > kR5060MaxRaidSets || !raidSets) return KIV_ERR_PARAM;
    if (!m_sysInfo.compositeVolumes) return KIV_ERR_PARAM;
    // Layout: the count at byte 0, RAID set numbers from byte 1, the name at 9..24, capacity at
    // 25..32, level through transfer mode at 33..40, flags at 41 and encryption at 42.
    uint8_t data[43] = {0};
    data[0] = count;
    std::memcpy(data + 1, raidSets, count);
    std::memcpy(data + 9, cap->name, 16);
    uint32_t rc = CapacityBlocks(cap->capacity.get(), data + 25);
    if (rc != KIV_OK) return rc;
    const uint8_t tail[8] = {cap->level, cap->stripe, cap->channel, cap->id,
                             cap->lun, cap->taggedQueuing, cap->cacheMode, cap->transferMode};
    std::memcpy(data + 33, tail, 8);
    // Bit 1 is always set, and bit 2 only for a gt2tbMode of exactly 1: foregroundInit 0 with mode
    // 1 gives 0x06, and with mode 3 gives 0x02.
    data[41] = static_cast<uint8_t>((cap->foregroundInit & 1u) | 0x02u | (gt2tbMode == 1 ? 0x04u : 0u));
    data[42] = cap->encryption;
    return Send(*this, CMD_CREATE_VOL_R5060, data, sizeof(data));
}

uint32_t CKivlib::KivModifyVolSet(const _NEW_VOLUMESET_CAP* cap) {
    if (!cap || cap->tag.get() != _NEW_VOLUMESET_CAP::kTag) return KIV_ERR_PARAM;
    // A new capacity must be a real number; 0 or less keeps the current one.
    uint64_t blocks = 0;
    const double gb = cap->capacity.get();
    // The capacity is checked before the current volume is read, so a bad value sends and reads
    // nothing. A capacity of 0 or less leaves blocks at 0.
    if (gb > 0.0 && GigabytesToBlocks(gb, blocks) != KIV_OK) return KIV_ERR_PARAM;

    sGUI_VOLUMESET cur;
    uint32_t rc = KivGetVolSetInfo(cap->volume, &cur);
    if (rc != KIV_OK) return rc;

    uint8_t data[37] = {0};
    data[0] = cap->volume;
    // A name whose first byte is 0 leaves all 16 name bytes zero.
    if (cap->name[0] != 0) std::memcpy(data + 1, cap->name, 16);
    wr64(data + 17, blocks);   // 0: keep
    // A stripe size with no code (a negative result) is sent as 0 when it is kept.
    const int stripe = StripeBlocksToCode(cur.stripeBlocks.get());
    const uint8_t have[8] = {cur.raidLevel, static_cast<uint8_t>(stripe < 0 ? 0 : stripe),
                             RecordChannel(cur), cur.scsiId, cur.scsiLun,
                             cur.taggedQueuing, cur.cacheMode, cur.transferMode};
    const uint8_t want[8] = {cap->level, cap->stripe, cap->channel, cap->id,
                             cap->lun, cap->taggedQueuing, cap->cacheMode, cap->transferMode};
    // Each byte is the request's own value unless it equals kKeep, in which case the current value
    // is sent; a level of kKeep sends cur.raidLevel.
    for (int i = 0; i < 8; ++i) data[25 + i] = want[i] == _NEW_VOLUMESET_CAP::kKeep ? have[i] : want[i];
    return Send(*this, CMD_MODIFY_VOL, data, sizeof(data));
}

uint32_t CKivlib::KivDelVolSet(uint8_t index) { return Send(*this, CMD_DEL_VOL, &index, 1); }
uint32_t CKivlib::KivStartCheckVolume(uint8_t index) { return Send(*this, CMD_START_CHECK, &index, 1); }
uint32_t CKivlib::KivStopCheckVolume() { return Send(*this, CMD_STOP_CHECK, nullptr, 0); }
uint32_t CKivlib::KivLockEncryptedVolSet(uint8_t index) { return Send(*this, CMD_LOCK_VOL, &index, 1); }

uint32_t CKivlib::KivSetScheduleVolumeCheck(uint8_t scheduler, uint8_t idle, uint8_t scrubBadBlock,
                                            uint8_t recomputeParity) {
    // Any value outside these ranges is refused before anything is sent.
    if (scheduler > 10 || idle > 9 || scrubBadBlock > 1 || recomputeParity > 1) return KIV_ERR_PARAM;
    const uint8_t params[4] = {scheduler, idle, scrubBadBlock, recomputeParity};
    return SendExt(*this, EXT_SCHEDULE_CHECK, params, sizeof(params));
}

// ---- pass-through disks and drives -------------------------------------------

uint32_t CKivlib::KivCreatePassthroughDisk(const _PASS_DISK_CAP* cap) {
    if (!cap || cap->tag.get() != _PASS_DISK_CAP::kTag) return KIV_ERR_PARAM;
    // The slot leads, the six PassDiskBytes follow, and the braces zero the rest.
    uint8_t data[7] = {cap->slot};
    PassDiskBytes(*cap, nullptr, data + 1);
    return Send(*this, CMD_CREATE_PT, data, sizeof(data));
}

uint32_t CKivlib::KivCreatePassthroughDisk(uint8_t enclosure, uint8_t slot, const _PASS_DISK_CAP* cap) {
    if (!cap || cap->tag.get() != _PASS_DISK_CAP::kTag) return KIV_ERR_PARAM;
    uint8_t data[8] = {0};
    // SAS requests name the drive by enclosure and slot. Other controllers use the slot only,
    // which leaves byte 7 zero, but all 8 bytes are still sent.
    if (IsSas(m_sysInfo)) {
        data[0] = enclosure;
        data[1] = slot;
        PassDiskBytes(*cap, nullptr, data + 2);
    } else {
        data[0] = slot;
        PassDiskBytes(*cap, nullptr, data + 1);
    }
    return Send(*this, CMD_CREATE_PT, data, sizeof(data));
}

namespace {
// Current values of a pass-through disk: its RAID set's first volume set.
uint32_t PassDiskVolume(CKivlib& lib, const sGUI_PHY_DRV& drive, sGUI_VOLUMESET* vol) {
    // Only a drive whose state has DS_PASSTHROUGH set is accepted.
    if (!(drive.driveState.get() & DS_PASSTHROUGH)) return KIV_ERR_PARAM;
    sGUI_RAIDSET set;
    uint32_t rc = lib.KivGetRaidSetInfo(drive.raidSetIndex, &set);
    if (rc != KIV_OK) return rc;
    // The volume at index 0 of the drive's RAID set supplies the current values.
    return lib.KivGetVolSetInfo(set.VolumeIndexAt(0), vol);
}
}  // namespace

uint32_t CKivlib::KivModifyPassthroughDisk(const _PASS_DISK_CAP* cap) {
    if (!cap || cap->tag.get() != _PASS_DISK_CAP::kTag) return KIV_ERR_PARAM;
    sGUI_PHY_DRV drive;
    uint32_t rc = KivGetPhysicalDriveInfo(cap->slot, &drive);
    if (rc != KIV_OK) return rc;
    sGUI_VOLUMESET vol;
    rc = PassDiskVolume(*this, drive, &vol);
    if (rc != KIV_OK) return rc;
    uint8_t data[7] = {cap->slot};
    // The current volume's values fill every byte the record leaves as kKeep.
    PassDiskBytes(*cap, &vol, data + 1);
    return Send(*this, CMD_MODIFY_PT, data, sizeof(data));
}

uint32_t CKivlib::KivModifyPassthroughDisk(uint8_t enclosure, uint8_t slot, const _PASS_DISK_CAP* cap) {
    if (!cap || cap->tag.get() != _PASS_DISK_CAP::kTag) return KIV_ERR_PARAM;
    if (!IsSas(m_sysInfo)) {
        // Controllers other than SAS drop the enclosure: a copy with the slot replaced goes to the
        // slot-only overload, and the caller's record is left unchanged.
        _PASS_DISK_CAP copy = *cap;
        copy.slot = slot;
        return KivModifyPassthroughDisk(&copy);
    }
    sGUI_PHY_DRV drive;
    uint32_t rc = KivGetPhysicalDriveInfo(enclosure, slot, &drive);
    if (rc != KIV_OK) return rc;
    sGUI_VOLUMESET vol;
    rc = PassDiskVolume(*this, drive, &vol);
    if (rc != KIV_OK) return rc;
    uint8_t data[8] = {enclosure, slot};
    PassDiskBytes(*cap, &vol, data + 2);
    return Send(*this, CMD_MODIFY_PT, data, sizeof(data));
}

uint32_t CKivlib::KivDelPassthroughDisk(uint8_t slot) { return Send(*this, CMD_DEL_PT, &slot, 1); }

uint32_t CKivlib::KivDelPassthroughDisk(uint8_t enclosure, uint8_t slot) {
    // As with the other pass-through operations, controllers other than SAS ignore the enclosure.
    if (!IsSas(m_sysInfo)) return KivDelPassthroughDisk(slot);
    const uint8_t data[2] = {enclosure, slot};
    return Send(*this, CMD_DEL_PT, data, sizeof(data));
}

uint32_t CKivlib::KivIdentifyDisk(uint32_t bitmap) {
    // Byte 0 is zero and the bitmap fills bytes 1..4.
    uint8_t data[5] = {0};
    wr32(data + 1, bitmap);
    return Send(*this, CMD_IDENTIFY_DISK, data, sizeof(data));
}

uint32_t CKivlib::DuvARAIdentifyDisk(uint8_t mode, uint8_t enclosure, uint8_t slot) {
    if (!IsSas(m_sysInfo) || mode > 2) return KIV_ERR_PARAM;
    // 255 marks an absent enclosure or slot. Mode 0 needs both, mode 1 needs the enclosure and
    // mode 2 needs neither.
    const bool haveEnc = enclosure != 255, haveSlot = slot != 255;
    if (mode == 0 && (!haveEnc || !haveSlot)) return KIV_ERR_PARAM;
    if (mode == 1 && !haveEnc) return KIV_ERR_PARAM;
    static const uint8_t kEnd[4] = {0, 2, 0, 0};
    // A fixed request with mode byte 2 is sent before the real one.
    uint32_t rc = Send(*this, CMD_IDENTIFY_DISK, kEnd, sizeof(kEnd));
    if (rc != KIV_OK) return Send(*this, CMD_IDENTIFY_DISK, kEnd, sizeof(kEnd));
    uint8_t data[4] = {0, mode, 0, 0};
    // For mode 2, bytes 2 and 3 stay zero.
    if (mode != 2) {
        data[2] = enclosure;
        data[3] = haveSlot ? slot : 0;   // a missing slot travels as 0
    }
    return Send(*this, CMD_IDENTIFY_DISK, data, sizeof(data));
}

uint32_t CKivlib::KivFailDisk(uint8_t enclosure, uint8_t slot) {
    // Controllers other than SAS get 0 in the enclosure byte.
    const uint8_t params[2] = {static_cast<uint8_t>(IsSas(m_sysInfo) ? enclosure : 0), slot};
    return SendExt(*this, EXT_FAIL_DISK, params, sizeof(params));
}

}  // namespace zv
