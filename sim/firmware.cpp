/*
 * Simulates a controller that takes raw request frames, checks their header, length and checksum,
 * and passes the command code to a handler looked up in a table keyed by code. Extended requests
 * go through a second table keyed by data byte 9. The constructor derives the state and installs
 * the core handlers here, then those of the Install*Handlers functions, and sets the millisecond
 * clock that times restart silence. Record builders turn SimState into fixed byte layouts that
 * handlers return as SimReply, which Frame wraps as a data frame or a one-letter status frame.
 * Login, restart count and silence live in the controller; everything else lives in state_.
 */
#include "sim/firmware.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "proto/frame.h"
#include "proto/protocol.h"
#include "sim/sim_config.h"
#include "sim/sim_drives.h"

namespace zv {
namespace sim {

namespace {

// Text of a space- or NUL-padded request field, padding removed.
std::string FieldText(const uint8_t* p, size_t width) {
    // Stops at the first NUL, then strips trailing spaces only: "AB  " followed by a NUL, width 6,
    // gives "AB", and leading spaces stay.
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The first byte must equal sigLen and the next sigLen bytes must match sig; the length check
// keeps the compare inside the request.
bool Guarded(const uint8_t* data, size_t len, const char* sig, size_t sigLen) {
    return len >= 1 + sigLen && data[0] == sigLen && std::memcmp(data + 1, sig, sigLen) == 0;
}

// Copies the raw in-memory bytes of the record; len is clamped to sizeof(T), so asking for more
// never reads past it.
template <typename T>
std::vector<uint8_t> RecordBytes(const T& rec, size_t len = sizeof(T)) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&rec);
    return std::vector<uint8_t>(p, p + std::min(len, sizeof(T)));
}

// Password request: length byte, then up to 15 characters.
bool ParsePassword(const uint8_t* data, size_t len, std::string* out) {
    // At least 16 bytes are required even for a short password, and a length byte above 15 is
    // refused; bytes past the stated length are ignored.
    if (len < 16 || data[0] > 15) return false;
    out->assign(reinterpret_cast<const char*>(data + 1), data[0]);
    return true;
}

}  // namespace

// kNone gives an empty vector, which means no reply; a status reply is a one-byte payload holding
// the letter. The buffer is sized for payload plus overhead and then shrunk to what
// BuildReplyFrame reports.
std::vector<uint8_t> SimReply::Frame() const {
    std::vector<uint8_t> out;
    if (kind == kNone) return out;
    const uint8_t letter = static_cast<uint8_t>(status);
    const uint8_t* payload = kind == kStatus ? &letter : data.data();
    uint32_t n = kind == kStatus ? 1u : static_cast<uint32_t>(data.size());
    out.resize(n + kFrameOverhead);
    uint32_t total = BuildReplyFrame(payload, n, out.data(), static_cast<uint32_t>(out.size()));
    out.resize(total);   // 0 when the payload is too long for one frame
    return out;
}

// Derive runs before any handler exists. A zero event serial is seeded with the number of logged
// events.
SimController::SimController(SimState state) : state_(std::move(state)) {
    state_.Derive();
    if (state_.runtime.eventSerial == 0) state_.runtime.eventSerial = static_cast<uint32_t>(state_.events.size());
    InstallHandlers();
    InstallConfigHandlers(*this);
    InstallMonitorHandlers(*this);
    InstallDriveHandlers(*this);
    InstallSetupHandlers(*this);
    InstallDownloadHandlers(*this);
    InstallNetHandlers(*this);
    nowMs_ = SteadyNowMs;
}

uint64_t SteadyNowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Login is dropped, so a set password must be checked again. The controller goes silent only when
// resetSilenceMs is above 0.
void SimController::Restart() {
    loggedIn_ = false;
    ++restarts_;
    // Keys live in the running firmware only: encrypted volume sets come
    // back locked until a key file is downloaded again.
    for (auto& kv : state_.volumes) kv.second.flags &= ~VF_KEY_LOADED;
    InstallStagedFirmware(*this);
    silent_ = state_.resetSilenceMs > 0;
    silentUntilMs_ = nowMs_() + state_.resetSilenceMs;
}

// The flag is cleared on the first call at or after the deadline: after a restart at 1000 ms with
// 500 ms of silence, calls before 1500 return true.
bool SimController::Silent() {
    if (silent_ && nowMs_() >= silentUntilMs_) silent_ = false;
    return silent_;
}

// In kRequest mode every request advances the tasks one step; in kSysInfo mode only system
// information requests do. It runs before any check in Dispatch, so refused requests count too.
void SimController::Tick(uint8_t code) {
    const TaskClock clock = state_.runtime.clock;
    if (clock == TaskClock::kRequest || (clock == TaskClock::kSysInfo && code == CMD_GET_SYSINFO))
        AdvanceTasks(state_, 1);
}

bool SimController::IsEnclosureCommand(uint8_t code) { return zv::IsEnclosureCommand(code); }

// Silence, a short frame, a bad header, the 0xFFFF extended length and fewer bytes than the length
// claims all give no reply. A bad checksum answers 'L', and a zero length (no code byte) answers
// 'G'. Otherwise byte 5 is the code and n-1 data bytes follow: n=3 gives a code and 2 data bytes.
std::vector<uint8_t> SimController::HandleFrame(const uint8_t* frame, size_t len) {
    if (Silent()) return {};   // restarting
    if (!frame || len < kFrameOverhead) return {};
    if (frame[0] != kFrameHeader0 || frame[1] != kFrameHeader1 || frame[2] != kFrameHeader2) return {};
    uint32_t n = rd16(frame + 3);
    if (n == 0xFFFF || len < n + kFrameOverhead) return {};
    if (!KivCkFrameValid(frame, static_cast<uint32_t>(len))) return SimReply::Status('L').Frame();
    if (n == 0) return SimReply::Status('G').Frame();
    return Handle(frame[5], frame + 6, n - 1).Frame();
}

SimReply SimController::Handle(uint8_t code, const uint8_t* data, size_t len) {
    return Dispatch(code, data, len);
}

// The checks run in this order: task tick, the JBOD gate (only enclosure commands, others 'H'),
// the password gate ('M'), then unknown codes ('H').
SimReply SimController::Dispatch(uint8_t code, const uint8_t* data, size_t len) {
    Tick(code);
    if (state_.IsJbod() && !IsEnclosureCommand(code)) return SimReply::Status('H');
    // With a password set, only identification, the password check, logout
    // and the system information work before a successful check.
    if (!state_.password.empty() && !loggedIn_ && code != CMD_IDENTIFY &&
        code != CMD_CHK_PASSWORD && code != CMD_LOGOUT && code != CMD_GET_SYSINFO) {
        return SimReply::Status('M');
    }
    auto it = handlers_.find(code);
    if (it == handlers_.end()) return SimReply::Status('H');
    return it->second(*this, data, len);
}

// ---- records ---------------------------------------------------------------

std::vector<uint8_t> SimController::IdentifyRecord() const {
    // 20 bytes of identification, 8 of model, and zeros after.
    std::vector<uint8_t> rec(kIdentifyRecordLen, 0);
    PutText(rec.data(), 20, state_.identification);
    PutText(rec.data() + 20, 8, state_.model);
    return rec;
}

std::vector<uint8_t> SimController::SysInfoRecord() const {
    sSYSTEM_INFO s = state_.sys;
    // The vendor goes into a copy, so state_.sys keeps its own text0.
    if (!state_.vendor.empty()) PutText(s.text0, sizeof s.text0, state_.vendor);
    return RecordBytes(s);
}

// An absent or memberless set gives an all-zero record. Members are capped at 32, volumes at 128
// and free segments at 8.
std::vector<uint8_t> SimController::RaidSetRecord(uint8_t index) const {
    sGUI_RAIDSET r{};
    auto it = state_.raidSets.find(index);
    if (it == state_.raidSets.end() || it->second.members.empty()) return RecordBytes(r);
    const SimRaidSet& rs = it->second;
    PutText(r.raidSetName, sizeof r.raidSetName, rs.name);
    uint64_t size = rs.memberSize;
    // With no stored member size, the smallest capacity among members found in drives is used:
    // members of 4 TB and 2 TB give 2 TB.
    if (size == 0) {
        for (const DriveAddr& a : rs.members) {
            auto d = state_.drives.find(a);
            if (d != state_.drives.end() && (size == 0 || d->second.capacity < size)) size = d->second.capacity;
        }
    }
    r.memberSizeLow = static_cast<uint32_t>(size);
    r.memberSizeHigh = static_cast<uint32_t>(size >> 32);
    r.degradedMark = rs.degraded;
    const size_t count = std::min<size_t>(rs.members.size(), 32);
    for (size_t i = 0; i < count; ++i) {
        r.memberSlot[i] = rs.members[i].slot;
        r.memberEnclosure[i] = state_.IsSas() ? rs.members[i].enclosure : 0;
    }
    r.memberCount = static_cast<uint8_t>(count);
    // A prior count of 0 reports the current count.
    r.priorMemberCount = rs.priorMemberCount ? rs.priorMemberCount : r.memberCount;
    r.raidSetState = rs.state;
    unsigned vc = 0;
    for (const auto& v : state_.volumes) {
        if (v.second.raidSet != index || vc >= 128) continue;
        r.SetVolumeIndexAt(vc++, v.first);
    }
    r.volumeCount = static_cast<uint8_t>(vc);
    r.volumeLimitCode = rs.volumeLimitCode;
    const size_t segs = std::min<size_t>(rs.freeSegments.size(), 8);
    for (size_t i = 0; i < segs; ++i) r.freeSegment[i] = rs.freeSegments[i];
    r.freeSegmentCount = static_cast<uint8_t>(segs);
    return RecordBytes(r);
}

// The record is 64 bytes unless compositeVolumes is set, in which case it is the full struct; an
// absent or zero-capacity volume gives zeros of that length.
std::vector<uint8_t> SimController::VolumeRecord(uint8_t index) const {
    const bool extended = state_.sys.compositeVolumes != 0;
    const size_t len = extended ? sizeof(sGUI_VOLUMESET) : 64;
    std::vector<uint8_t> rec(len, 0);
    auto it = state_.volumes.find(index);
    if (it == state_.volumes.end() || it->second.capacity == 0) return rec;
    const SimVolume& v = it->second;
    sGUI_VOLUMESET r{};
    PutText(r.volumeName, sizeof r.volumeName, v.name);
    r.capacityLow = static_cast<uint32_t>(v.capacity);
    r.capacityHigh = static_cast<uint32_t>(v.capacity >> 32);
    r.rebuildMembers = v.rebuildMembers;
    r.stripeBlocks = v.stripeBlocks;
    r.rebuiltMembers = v.rebuiltMembers;
    r.volumeStatus = v.status;
    r.progress = v.progress;
    r.scsiChannel = v.channel;
    r.scsiId = v.id;
    r.scsiLun = v.lun;
    r.taggedQueuing = v.tagged;
    r.cacheMode = v.cache;
    r.transferMode = v.transferMode;
    uint8_t members = v.memberCount;
    // A stored count of 0 falls back to the raid set's member count, capped at 32.
    if (members == 0) {
        auto rs = state_.raidSets.find(v.raidSet);
        if (rs != state_.raidSets.end()) members = static_cast<uint8_t>(std::min<size_t>(rs->second.members.size(), 32));
    }
    r.memberCount = members;
    r.raidLevel = v.level;
    r.mappingFlag = v.mapping;
    r.raidSetIndex = v.raidSet;
    // Only the first 64 bytes come from the struct; the extended fields are then written at fixed
    // offsets.
    std::memcpy(rec.data(), &r, 64);
    if (!extended) return rec;
    uint8_t* p = rec.data();
    wr32(p + 64, v.flags);
    p[84] = v.subSetCount;
    p[85] = v.keyType;
    p[86] = v.keyAssigned;
    // A late serial sets the top bit of byte 48 and moves the serial from offset 94 to 100, with
    // word88 at 88.
    if (v.serialLate) {
        p[48] = static_cast<uint8_t>(p[48] | 0x80);
        wr32(p + 88, v.word88);
        PutText(p + 100, 16, v.serial);
    } else {
        PutText(p + 94, 16, v.serial);
    }
    return rec;
}

std::vector<uint8_t> SimController::DriveRecord(uint8_t enclosure, uint8_t slot) const {
    sGUI_PHY_DRV r{};
    DriveAddr a;
    // Without SAS the enclosure byte is ignored and drives are looked up in enclosure 0.
    a.enclosure = state_.IsSas() ? enclosure : 0;
    a.slot = slot;
    auto it = state_.drives.find(a);
    if (it == state_.drives.end()) return RecordBytes(r);
    const SimDrive& d = it->second;
    PutText(r.modelName, sizeof r.modelName, d.model);
    PutText(r.serialNumber, sizeof r.serialNumber, d.serial);
    PutText(r.firmwareRev, sizeof r.firmwareRev, d.firmware);
    r.capacityLow = static_cast<uint32_t>(d.capacity);
    r.capacityHigh = static_cast<uint32_t>(d.capacity >> 32);
    r.driveState = d.state;
    r.hotSpareScope = d.hotSpareScope;
    r.raidSetIndex = d.raidSet;
    r.mediaErrors = d.mediaErrors;
    r.timeouts = d.timeouts;
    r.sasAddress = d.sasAddress;
    // Non-SAS controllers and SATA drives get the seven-entry ATA health table, whose entry 6
    // carries the temperature; SAS drives report speed and temperature instead.
    if (!state_.IsSas() || d.sata) {
        static const uint8_t kValue[7] = {100, 100, 100, 100, 100, 255, 0};
        static const uint8_t kThreshold[7] = {16, 24, 5, 67, 60, 0, 0};
        for (int i = 0; i < 7; ++i) {
            r.health.ata.entry[i].value = kValue[i];
            r.health.ata.entry[i].threshold = kThreshold[i];
        }
        r.health.ata.entry[6].value = static_cast<uint8_t>(d.temperature);
        r.health.ata.entry[6].raw = d.temperature;
    } else {
        r.health.sas.rotationSpeed = d.rpm;
        r.health.sas.temperature = d.temperature;
    }
    r.hotSpareRaidSet = d.hotSpareRaidSet;
    return RecordBytes(r);
}

// An index past the enclosure list gives 64 zero bytes. Bytes 31 to 34 count this enclosure's
// sensors of kinds 1 to 4, each capped at 32; other kinds are skipped.
std::vector<uint8_t> SimController::EnclosurePropertyRecord(uint8_t enclosure) const {
    std::vector<uint8_t> rec(64, 0);
    if (enclosure >= state_.enclosures.size()) return rec;   // controller itself: no slots
    const SimEnclosure& e = state_.enclosures[enclosure];
    PutText(rec.data(), 8, e.vendor);
    PutText(rec.data() + 8, 16, e.product);
    PutText(rec.data() + 24, 4, e.revision);
    rec[28] = e.type;
    rec[30] = e.slotCount;
    for (const SimSensor& x : state_.sensors) {
        if (x.enclosure != enclosure || x.kind < 1 || x.kind > 4 || rec[30 + x.kind] >= 32) continue;
        ++rec[30 + x.kind];
    }
    return rec;
}

std::vector<uint8_t> SimController::RaidSetBitmap() const {
    std::vector<uint8_t> map(kBitmapBytes, 0);
    for (const auto& rs : state_.raidSets) {
        if (rs.second.members.empty()) continue;
        // Index i sets bit i%8 of byte i/8: index 10 sets bit 2 of byte 1.
        map[rs.first / 8] = static_cast<uint8_t>(map[rs.first / 8] | (1u << (rs.first % 8)));
    }
    return map;
}

std::vector<uint8_t> SimController::VolumeBitmap(bool compositeOnly) const {
    std::vector<uint8_t> map(kBitmapBytes, 0);
    for (const auto& v : state_.volumes) {
        if (v.second.capacity == 0) continue;
        if (compositeOnly && !(v.second.flags & VF_COMPOSITE)) continue;
        map[v.first / 8] = static_cast<uint8_t>(map[v.first / 8] | (1u << (v.first % 8)));
    }
    return map;
}

// Page 0 holds the 16 newest events, and each page is filled from its last 32-byte slot backward,
// newest first. With 20 events, page 1 has ages 16 to 19 in slots 15 to 12 and zeros before them.
// eventCapacity limits how far back pages reach.
std::vector<uint8_t> SimController::EventPage(uint8_t page) const {
    std::vector<uint8_t> out(512, 0);
    const size_t total = std::min<size_t>(state_.events.size(), state_.sys.eventCapacity);
    for (size_t e = 0; e < 16; ++e) {
        const size_t age = static_cast<size_t>(page) * 16 + e;   // 0 = newest
        if (age >= total) break;
        const SimEvent& ev = state_.events[state_.events.size() - 1 - age];
        uint8_t* p = out.data() + (15 - e) * 32;
        p[0] = ev.category;
        p[1] = ev.code;
        p[2] = ev.channel;
        wr32(p + 4, ev.time);
        wr32(p + 8, ev.elapsed);
        wr32(p + 12, ev.errors);
        PutText(p + 16, 16, ev.name);
    }
    return out;
}

// ---- handlers --------------------------------------------------------------

void SimController::InstallHandlers() {
    using C = SimController;
    SetHandler(CMD_IDENTIFY, [](C& c, const uint8_t*, size_t) { return SimReply::Data(c.IdentifyRecord()); });
    SetHandler(CMD_GET_SYSINFO, [](C& c, const uint8_t*, size_t) { return SimReply::Data(c.SysInfoRecord()); });

    SetHandler(CMD_CHK_PASSWORD, [](C& c, const uint8_t* d, size_t n) {
        std::string pw;
        if (!ParsePassword(d, n, &pw)) return SimReply::Status('G');
        // With no password set, any well-formed check logs in; a wrong password also ends an
        // existing login.
        if (c.state_.password.empty() || pw == c.state_.password) {
            c.loggedIn_ = true;
            return SimReply::Status('A');
        }
        c.loggedIn_ = false;
        return SimReply::Status('J');
    });
    SetHandler(CMD_SET_PASSWORD, [](C& c, const uint8_t* d, size_t n) {
        std::string pw;
        if (!ParsePassword(d, n, &pw)) return SimReply::Status('G');
        // Only letters and digits are taken. A zero length passes the loop and clears the
        // password, which turns the login gate off.
        for (char ch : pw)
            if (!std::isalnum(static_cast<unsigned char>(ch))) return SimReply::Status('G');
        c.state_.password = pw;
        c.loggedIn_ = true;   // whoever set it knows it
        return SimReply::Status('A');
    });
    SetHandler(CMD_LOGOUT, [](C& c, const uint8_t*, size_t) {
        c.loggedIn_ = false;
        return SimReply::Status('A');
    });

    // Identity writes: a guard signature, spaces, then the field.
    SetHandler(CMD_SET_SERIAL, [](C& c, const uint8_t* d, size_t n) {
        // The 15-byte signature fills bytes 1 to 15 and the field starts at byte 17; the 8-byte
        // signature used by vendor and model leaves spaces up to byte 16.
        if (n < 33 || !Guarded(d, n, kSerialSignature, 15)) return SimReply::Status('G');
        std::string s = FieldText(d + 17, 16);
        if (s.empty()) return SimReply::Status('G');
        PutText(c.state_.sys.serialNumber, sizeof c.state_.sys.serialNumber, s);
        return SimReply::Status('A');
    });
    SetHandler(CMD_SET_VENDOR, [](C& c, const uint8_t* d, size_t n) {
        if (n < 57 || !Guarded(d, n, kIdentSignature, 8)) return SimReply::Status('G');
        std::string s = FieldText(d + 17, 40);
        if (s.empty()) return SimReply::Status('G');
        c.state_.vendor = s;
        return SimReply::Status('A');
    });
    SetHandler(CMD_SET_MODEL, [](C& c, const uint8_t* d, size_t n) {
        if (n < 25 || !Guarded(d, n, kIdentSignature, 8)) return SimReply::Status('G');
        std::string s = FieldText(d + 17, 8);
        if (s.empty()) return SimReply::Status('G');
        c.state_.model = s;
        PutText(c.state_.sys.controllerName, sizeof c.state_.sys.controllerName, s);
        return SimReply::Status('A');
    });
    SetHandler(CMD_SET_UNIT_SERIAL, [](C& c, const uint8_t* d, size_t n) {
        if (n < 33 || !Guarded(d, n, kSerialSignature, 15)) return SimReply::Status('G');
        // Unlike the other identity writes, an empty unit serial is accepted.
        c.state_.unitSerial = FieldText(d + 17, 16);
        return SimReply::Status('A');
    });
    SetHandler(CMD_SET_EXPANDER_DHPM, [](C& c, const uint8_t* d, size_t n) {
        if (n < 17) return SimReply::Status('G');
        // Copies 17 raw bytes with no signature check.
        std::memcpy(c.state_.expanderDhpm, d, 17);
        return SimReply::Status('A');
    });

    SetHandler(CMD_GET_RAIDSET, [](C& c, const uint8_t* d, size_t n) {
        if (n < 1) return SimReply::Status('G');
        return SimReply::Data(c.RaidSetRecord(d[0]));
    });
    SetHandler(CMD_GET_VOLSET, [](C& c, const uint8_t* d, size_t n) {
        if (n < 1) return SimReply::Status('G');
        return SimReply::Data(c.VolumeRecord(d[0]));
    });
    SetHandler(CMD_GET_PHYDRV, [](C& c, const uint8_t* d, size_t n) {
        if (n < 2) return SimReply::Status('G');
        // Data byte 0 is the slot and byte 1 is the enclosure.
        return SimReply::Data(c.DriveRecord(d[1], d[0]));
    });

    // The event log (25, 26, 36), the hardware monitor (27) and the
    // configuration requests are installed by the constructor
    // (sim_events.cpp, sim_hwmon.cpp, sim_config.cpp).

    // Extended requests: the guard signature selects the function table.
    SetHandler(CMD_EXTENDED, [](C& c, const uint8_t* d, size_t n) {
        // The n<10 check makes byte 9 readable; the function handler receives the bytes after it,
        // and an unknown function answers 'H'.
        if (n < 10 || !Guarded(d, n, kExtSignature, 8)) return SimReply::Status('G');
        auto it = c.extHandlers_.find(d[9]);
        if (it == c.extHandlers_.end()) return SimReply::Status('H');
        return it->second(c, d + 10, n - 10);
    });
    SetExtHandler(EXT_RAIDSET_BITMAP, [](C& c, const uint8_t*, size_t) { return SimReply::Data(c.RaidSetBitmap()); });
    SetExtHandler(EXT_VOLSET_BITMAP, [](C& c, const uint8_t*, size_t) { return SimReply::Data(c.VolumeBitmap(false)); });
    SetExtHandler(EXT_VOLSET_BITMAP_FIRST, [](C& c, const uint8_t*, size_t) { return SimReply::Data(c.VolumeBitmap(true)); });
}

}  // namespace sim
}  // namespace zv
