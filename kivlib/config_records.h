// Argument records of the RAID configuration operations: device lists,
// volume modification lists and the tagged creation/modification records.
//
// The tagged records start with a 32-bit tag equal to the record's own length
// (a version check). All fields have alignment 1, so the layout is the same
// on x86-64 and i386; numbers are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "util/le.h"

namespace zv {

// A double carried as its 8 IEEE-754 bytes, least significant first.
struct ledouble {
    uint8_t b[8];
    double get() const {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[i]) << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void set(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    operator double() const { return get(); }
    ledouble& operator=(double v) { set(v); return *this; }
};
static_assert(sizeof(ledouble) == 8 && alignof(ledouble) == 1, "ledouble layout");
static_assert(sizeof(double) == 8, "IEEE double");

// One drive of a device list: the drive map entry's two bytes.
struct _DEVICE_ENTRY {
    uint8_t enclosure;
    uint8_t slot;
};
static_assert(sizeof(_DEVICE_ENTRY) == 2, "_DEVICE_ENTRY");

// Device list: a count, then `count` (enclosure, slot) pairs. It holds as
// many drives as a drive map; a count of 0 or above the capacity is refused.
struct _DEVICE_LIST {
    static constexpr unsigned kCapacity = 320;
    le32 count;
    _DEVICE_ENTRY drives[kCapacity];

    // Appends a drive; false when the list is full.
    bool Add(uint8_t enclosure, uint8_t slot) {
        uint32_t n = count.get();
        if (n >= kCapacity) return false;
        drives[n].enclosure = enclosure;
        drives[n].slot = slot;
        count = n + 1;
        return true;
    }
};
static_assert(sizeof(_DEVICE_LIST) == 4 + 2 * _DEVICE_LIST::kCapacity, "_DEVICE_LIST size");
static_assert(offsetof(_DEVICE_LIST, drives) == 4, "_DEVICE_LIST drives");

// One volume change of an expansion.
struct _VOL_MOD_ENTRY {
    uint8_t volume;     // volume-set firmware index
    uint8_t level;      // new RAID level code
    uint8_t stripe;     // new stripe code
    uint8_t unused;
};
static_assert(sizeof(_VOL_MOD_ENTRY) == 4, "_VOL_MOD_ENTRY");

// Volume modification list of an expansion: a one-byte count and its entries.
struct _VOL_MOD_LIST {
    static constexpr unsigned kCapacity = 255;
    uint8_t count;
    _VOL_MOD_ENTRY entry[kCapacity];

    bool Add(uint8_t volume, uint8_t level, uint8_t stripe) {
        if (count >= kCapacity) return false;
        entry[count].volume = volume;
        entry[count].level = level;
        entry[count].stripe = stripe;
        entry[count].unused = 0;
        ++count;
        return true;
    }
};
static_assert(sizeof(_VOL_MOD_LIST) == 1 + 4 * _VOL_MOD_LIST::kCapacity, "_VOL_MOD_LIST size");
static_assert(offsetof(_VOL_MOD_LIST, entry) == 1, "_VOL_MOD_LIST entry");

// Volume creation record (tag 39).
struct _VOLUMESET_CAP {
    static constexpr uint32_t kTag = 39;
    le32 tag;                 // 39
    uint8_t raidSet;          // firmware index of the RAID set
    uint8_t name[16];         // space-padded by the command set
    ledouble capacity;        // decimal gigabytes
    uint8_t level;            // level code; composite: 2 RAID 30, 3 RAID 50, 4 RAID 60
    uint8_t stripe;           // stripe code
    uint8_t channel;          // 2: both channels
    uint8_t id;
    uint8_t lun;
    uint8_t taggedQueuing;    // 1 on
    uint8_t cacheMode;        // 1 write-back
    uint8_t transferMode;     // volume creation sends 4
    uint8_t foregroundInit;   // bit 0
    uint8_t encryption;       // 0 none, 1 256-bit pw, 2 256-bit AES, 3 128-bit pw, 4 128-bit AES
};
static_assert(sizeof(_VOLUMESET_CAP) == 39, "_VOLUMESET_CAP size");
static_assert(offsetof(_VOLUMESET_CAP, name) == 5, "_VOLUMESET_CAP name");
static_assert(offsetof(_VOLUMESET_CAP, capacity) == 21, "_VOLUMESET_CAP capacity");
static_assert(offsetof(_VOLUMESET_CAP, level) == 29, "_VOLUMESET_CAP level");
static_assert(offsetof(_VOLUMESET_CAP, encryption) == 38, "_VOLUMESET_CAP encryption");

// Volume modification record (tag 37). A name starting with 0 keeps the
// name, a capacity of 0 or less keeps the capacity, a byte of 255 keeps the
// current value.
struct _NEW_VOLUMESET_CAP {
    static constexpr uint32_t kTag = 37;
    static constexpr uint8_t kKeep = 255;
    le32 tag;                 // 37
    uint8_t volume;           // volume-set firmware index
    uint8_t name[16];
    ledouble capacity;        // decimal gigabytes
    uint8_t level;
    uint8_t stripe;
    uint8_t channel;
    uint8_t id;
    uint8_t lun;
    uint8_t taggedQueuing;
    uint8_t cacheMode;
    uint8_t transferMode;
};
static_assert(sizeof(_NEW_VOLUMESET_CAP) == 37, "_NEW_VOLUMESET_CAP size");
static_assert(offsetof(_NEW_VOLUMESET_CAP, capacity) == 21, "_NEW_VOLUMESET_CAP capacity");
static_assert(offsetof(_NEW_VOLUMESET_CAP, level) == 29, "_NEW_VOLUMESET_CAP level");

// Pass-through disk record (tag 11); in modifications 255 keeps a value.
struct _PASS_DISK_CAP {
    static constexpr uint32_t kTag = 11;
    static constexpr uint8_t kKeep = 255;
    le32 tag;                 // 11
    uint8_t slot;
    uint8_t channel;
    uint8_t id;
    uint8_t lun;
    uint8_t taggedQueuing;
    uint8_t cacheMode;
    uint8_t transferMode;
};
static_assert(sizeof(_PASS_DISK_CAP) == 11, "_PASS_DISK_CAP size");
static_assert(offsetof(_PASS_DISK_CAP, channel) == 5, "_PASS_DISK_CAP channel");

// Stripe codes: code n is a stripe of 4 KB * 2^n = 8 * 2^n blocks.
constexpr unsigned kStripeCodeCount = 9;
// The code of a stripe size in blocks; -1 outside the table.
inline int StripeBlocksToCode(uint32_t blocks) {
    for (unsigned c = 0; c < kStripeCodeCount; ++c)
        if ((8u << c) == blocks) return static_cast<int>(c);
    return -1;
}

// Hot-spare scopes of the type-3 request.
enum : uint8_t { HS_GLOBAL = 0, HS_RAIDSET = 1, HS_ENCLOSURE = 2 };

// Limits of the request layouts.
constexpr unsigned kSlotBitmapSlots = 32;        // slot bit maps hold slots 0..31
constexpr unsigned kExpandMaxDrives = 32;        // type-3 expansion request
constexpr unsigned kExpandBitmapMaxVolume = 16;  // 57-byte expansion request: volumes 0..16
constexpr unsigned kR5060MaxRaidSets = 8;

}  // namespace zv
