// Request decoding of the configuration commands: each handler checks the
// request's length and layout (wrong ones are "G"), turns its bytes into the
// typed arguments of the configuration model (sim/sim_model.h) and answers
// the model's status letter. The two request layouts, slot bit maps on
// interface types 1 and 2 and (enclosure, slot) lists on type 3, meet here.
#include "sim/sim_config.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kivlib/config_records.h"
#include "proto/protocol.h"
#include "sim/firmware.h"
#include "sim/sim_model.h"

namespace zv {
namespace sim {

namespace {

// Name bytes of a request: up to the first NUL, spaces kept; a name of
// nothing but spaces counts as empty.
std::string NameField(const uint8_t* p, size_t width) {
    // The name ends at the first NUL or at width, so a name that fills the field needs no
    // terminator.
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    std::string s(reinterpret_cast<const char*>(p), n);
    // For example, "    " gives an empty name, while " a" keeps its leading space.
    return s.find_first_not_of(' ') == std::string::npos ? std::string() : s;
}

// Slots 0..31 of a slot bit map.
std::vector<DriveAddr> SlotsOf(const ConfigModel& m, uint32_t bitmap) {
    std::vector<DriveAddr> out;
    // Bit s selects slot s of enclosure 0.
    for (unsigned s = 0; s < 32; ++s)
        if (bitmap & (1u << s)) out.push_back(m.Addr(0, static_cast<uint8_t>(s)));
    return out;
}

// Name (16), blocks (8) and the byte tail of a volume request: level,
// stripe, channel, id, lun, tagged, cache, transfer, flags, encryption.
ConfigModel::VolArgs VolTail(const uint8_t* name, const uint8_t* blocks, const uint8_t* t) {
    ConfigModel::VolArgs a;
    a.name = NameField(name, 16);
    a.blocks = rd64(blocks);
    a.level = t[0];
    a.stripe = t[1];
    a.ch = t[2];
    a.id = t[3];
    a.lun = t[4];
    // Any nonzero byte becomes 1.
    a.tagged = t[5] ? 1 : 0;
    a.cache = t[6] ? 1 : 0;
    a.transfer = t[7];
    a.flags = t[8];
    a.enc = t[9];
    return a;
}

// Six bytes of a pass-through request: channel, id, lun, tagged, cache,
// transfer mode.
ConfigModel::PassArgs PassTail(const uint8_t* six) {
    ConfigModel::PassArgs p;
    p.ch = six[0];
    p.id = six[1];
    p.lun = six[2];
    p.tagged = six[3] ? 1 : 0;
    p.cache = six[4] ? 1 : 0;
    p.transfer = six[5];
    return p;
}

// The drive address and the six bytes of a pass-through create or modify.
bool PassRequest(const ConfigModel& m, const uint8_t* d, size_t n, DriveAddr* a, ConfigModel::PassArgs* p) {
    // The SAS layout is enclosure, slot and then the six bytes, 8 in all. The other layout is slot
    // and six bytes, 7 in all, optionally followed by one zero byte.
    if (m.Sas()) {
        if (n != 8) return false;
        *a = m.Addr(d[0], d[1]);
        *p = PassTail(d + 2);
        return true;
    }
    if (n != 7 && !(n == 8 && d[7] == 0)) return false;
    *a = m.Addr(0, d[0]);
    *p = PassTail(d + 1);
    return true;
}

// Checks only the first four bytes; callers have already checked n.
bool AllFF(const uint8_t* d) { return d[0] == 255 && d[1] == 255 && d[2] == 255 && d[3] == 255; }

char CreateRaid(ConfigModel& m, const uint8_t* d, size_t n) {
    std::vector<DriveAddr> members;
    if (m.Sas()) {
        // In the SAS layout, byte 0 is the member count, bytes 4-19 the name, byte 20 a 0/1
        // switch, and pairs of (enclosure, slot) start at byte 21. Three members need n = 27.
        // Switch 0 passes 0x81 and switch 1 passes 0.
        if (n < 21 || d[0] == 0 || n != 21u + 2u * d[0]) return 'G';
        if (d[20] > 1) return 'G';
        for (unsigned i = 0; i < d[0]; ++i) members.push_back(m.Addr(d[21 + 2 * i], d[22 + 2 * i]));
        return m.CreateRaid(members, NameField(d + 4, 16), d[20] == 0 ? 0x81 : 0);
    }
    // The slot bit map is bytes 0-3 and the name is bytes 4-19.
    if (n != 20) return 'G';
    return m.CreateRaid(SlotsOf(m, rd32(d)), NameField(d + 4, 16), 0);
}

char ExpandRaid(ConfigModel& m, const uint8_t* d, size_t n) {
    std::vector<DriveAddr> added;
    size_t base, triples;
    if (m.Sas()) {
        // Byte 0 is the RAID set index and byte 1 the count, 1..32. Pairs run from byte 5 to byte
        // 68, and the 256 triples from byte 69 end at byte 836.
        if (n != 1023 || d[1] == 0 || d[1] > 32) return 'G';
        for (unsigned i = 0; i < d[1]; ++i) added.push_back(m.Addr(d[5 + 2 * i], d[6 + 2 * i]));
        base = 69;
        triples = 256;
    } else {
        // The slot bit map is bytes 1-4, and the 17 triples occupy bytes 5-55.
        if (n != 57) return 'G';
        added = SlotsOf(m, rd32(d + 1));
        base = 5;
        triples = 17;
    }
    // One (change, level, stripe) triple per volume index.
    std::vector<ConfigModel::LevelChange> changes;
    // Each triple is also checked against n, so a triple never reads past the request.
    for (size_t v = 0; v < triples && base + 3 * v + 3 <= n; ++v) {
        const uint8_t* t = d + base + 3 * v;
        // A change byte must be 0 or 1. A 1 records the volume index together with its new level
        // and stripe.
        if (t[0] > 1) return 'G';
        if (t[0] == 1) changes.push_back(ConfigModel::LevelChange{static_cast<uint8_t>(v), t[1], t[2]});
    }
    return m.ExpandRaid(d[0], added, changes);
}

char CreateSpare(ConfigModel& m, const uint8_t* d, size_t n) {
    if (m.Sas()) {
        // The SAS layout is four 0xFF bytes, enclosure, slot, a type of 0..2, and a 16-bit value
        // at byte 7.
        if (n != 9 || !AllFF(d)) return 'G';
        if (d[6] > 2) return 'G';
        return m.CreateSpares({m.Addr(d[4], d[5])}, d[6], rd16(d + 7));
    }
    // An empty bit map is refused, and every slot in it becomes a global spare.
    if (n != 4 || rd32(d) == 0) return 'G';
    return m.CreateSpares(SlotsOf(m, rd32(d)), HS_GLOBAL, 0);
}

char DeleteSpare(ConfigModel& m, const uint8_t* d, size_t n) {
    if (m.Sas()) {
        // At least six bytes are needed; extra bytes are ignored.
        if (n < 6 || !AllFF(d)) return 'G';
        return m.DeleteSpares({m.Addr(d[4], d[5])});
    }
    if (n != 4 || rd32(d) == 0) return 'G';
    return m.DeleteSpares(SlotsOf(m, rd32(d)));
}

char CreateVol(ConfigModel& m, const uint8_t* d, size_t n) {
    // Byte 0 is the index, bytes 1-16 the name, 17-24 the block count and 25-34 the tail.
    if (n != 41) return 'G';
    return m.CreateVol(d[0], VolTail(d + 1, d + 17, d + 25));
}

char CreateComposite(ConfigModel& m, SimState& st, const uint8_t* d, size_t n) {
    if (n != 43) return 'G';
    // Length is checked before the feature switch, so a wrong length is 'G' even when composite
    // volumes are off ('H').
    if (!st.sys.compositeVolumes) return 'H';
    // Byte 0 counts the members, 1..8. Their indices start at byte 1, and only the first d[0] of
    // the eight bytes are used.
    if (d[0] == 0 || d[0] > 8) return 'G';
    return m.CreateComposite(std::vector<uint8_t>(d + 1, d + 1 + d[0]), VolTail(d + 9, d + 25, d + 33));
}

char ModifyVol(ConfigModel& m, const uint8_t* d, size_t n) {
    if (n != 37) return 'G';
    return m.ModifyVol(d[0], VolTail(d + 1, d + 17, d + 25));
}

char CreatePass(ConfigModel& m, const uint8_t* d, size_t n) {
    DriveAddr a;
    ConfigModel::PassArgs p;
    if (!PassRequest(m, d, n, &a, &p)) return 'G';
    return m.CreatePass(a, p);
}

char ModifyPass(ConfigModel& m, const uint8_t* d, size_t n) {
    DriveAddr a;
    ConfigModel::PassArgs p;
    if (!PassRequest(m, d, n, &a, &p)) return 'G';
    return m.ModifyPass(a, p);
}

char DeletePass(ConfigModel& m, const uint8_t* d, size_t n) {
    if (m.Sas()) {
        if (n != 2) return 'G';
        return m.DeletePass(m.Addr(d[0], d[1]));
    }
    // One slot byte, optionally followed by a zero byte.
    if (n != 1 && !(n == 2 && d[1] == 0)) return 'G';
    return m.DeletePass(m.Addr(0, d[0]));
}

char Identify(ConfigModel& m, const uint8_t* d, size_t n) {
    if (m.Sas()) {
        // Both layouts start with a zero byte. After it, SAS passes three bytes and the others
        // pass a 32-bit slot bit map.
        if (n != 4 || d[0] != 0) return 'G';
        return m.IdentifySas(d[1], d[2], d[3]);
    }
    if (n != 5 || d[0] != 0) return 'G';
    return m.IdentifySlots(rd32(d + 1));
}

}  // namespace

void InstallConfigHandlers(SimController& c) {
    using C = SimController;
    using Decoder = char (*)(ConfigModel&, const uint8_t*, size_t);
    // Each request builds a fresh ConfigModel over the controller's state and turns the decoder's
    // letter into a status reply.
    auto on = [&c](uint8_t code, Decoder decode) {
        c.SetHandler(code, [decode](C& ctl, const uint8_t* d, size_t n) {
            ConfigModel m(ctl.State());
            return SimReply::Status(decode(m, d, n));
        });
    };
    // Requests whose data start with one index byte.
    auto onIndex = [&c](uint8_t code, char (ConfigModel::*op)(uint8_t)) {
        c.SetHandler(code, [op](C& ctl, const uint8_t* d, size_t n) {
            // Empty data is 'G'; bytes after the index are ignored.
            if (n < 1) return SimReply::Status('G');
            ConfigModel m(ctl.State());
            return SimReply::Status((m.*op)(d[0]));
        });
    };
    on(CMD_CREATE_RAID, &CreateRaid);
    onIndex(CMD_DEL_RAID, &ConfigModel::DelRaid);
    on(CMD_EXPAND_RAID, &ExpandRaid);
    onIndex(CMD_ACTIVATE_RAID, &ConfigModel::ActivateRaid);
    onIndex(CMD_OFFLINE_RAID, &ConfigModel::OfflineRaid);
    on(CMD_CREATE_HS, &CreateSpare);
    on(CMD_DEL_HS, &DeleteSpare);
    on(CMD_CREATE_VOL, &CreateVol);
    // This one is registered directly because CreateComposite also needs the state for its feature
    // switch, which does not fit the Decoder signature.
    c.SetHandler(CMD_CREATE_VOL_R5060, [](C& ctl, const uint8_t* d, size_t n) {
        ConfigModel m(ctl.State());
        return SimReply::Status(CreateComposite(m, ctl.State(), d, n));
    });
    on(CMD_MODIFY_VOL, &ModifyVol);
    onIndex(CMD_DEL_VOL, &ConfigModel::DelVol);
    onIndex(CMD_START_CHECK, &ConfigModel::StartCheck);
    onIndex(CMD_LOCK_VOL, &ConfigModel::LockVol);
    on(CMD_CREATE_PT, &CreatePass);
    on(CMD_MODIFY_PT, &ModifyPass);
    on(CMD_DEL_PT, &DeletePass);
    on(CMD_IDENTIFY_DISK, &Identify);
    c.SetHandler(CMD_STOP_CHECK, [](C& ctl, const uint8_t*, size_t n) {
        // Stopping a check takes no data.
        if (n != 0) return SimReply::Status('G');
        ConfigModel m(ctl.State());
        return SimReply::Status(m.StopCheck());
    });
    c.SetExtHandler(EXT_FAIL_DISK, [](C& ctl, const uint8_t* p, size_t n) {
        if (n < 2) return SimReply::Status('G');
        ConfigModel m(ctl.State());
        // The data are enclosure then slot; further bytes are ignored.
        return SimReply::Status(m.FailDrive(m.Addr(p[0], p[1])));
    });
    c.SetExtHandler(EXT_SCHEDULE_CHECK, [](C& ctl, const uint8_t* p, size_t n) {
        if (n < 4) return SimReply::Status('G');
        uint8_t schedule[4];
        // Only the first four bytes are copied; the rest are ignored.
        std::memcpy(schedule, p, 4);
        ConfigModel m(ctl.State());
        return SimReply::Status(m.Schedule(schedule));
    });
}

}  // namespace sim
}  // namespace zv
