// The configuration model of the simulated firmware (sim/sim_model.h).
#include "sim/sim_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "kivlib/config_records.h"
#include "proto/hwmon_records.h"
#include "sim/sim_config.h"

namespace zv {
namespace sim {

namespace {

// State bits of a RAID set: CreateRaid sets known and active, CreatePass adds pass-through, and
// SetNormal needs both known and active.
constexpr uint8_t kSetKnown = 0x01, kSetActive = 0x04, kSetPassThrough = 0x80;
// Slot value of a member position whose drive failed; FailDrive writes it and TryRebuild fills
// such positions with spares.
constexpr uint8_t kMissing = 255;
// The volume status bits that Tick advances; while any of them is set, the volume has a task.
constexpr uint32_t kTaskBits = VS_INITIALIZING | VS_REBUILDING | VS_MIGRATING | VS_CHECKING;

// At most two unsigned arguments fill the 40-byte buffer; longer output is cut short by snprintf.
std::string Printf(const char* fmt, unsigned a, unsigned b = 0) {
    char buf[40];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

}  // namespace

// Without SAS there are no enclosures, so the enclosure is forced to 0 to match the keys of the
// drive table.
DriveAddr ConfigModel::Addr(uint8_t enclosure, uint8_t slot) const {
    DriveAddr a;
    a.enclosure = Sas() ? enclosure : 0;
    a.slot = slot;
    return a;
}

SimDrive* ConfigModel::Drive(const DriveAddr& a) {
    auto it = st.drives.find(a);
    return it == st.drives.end() ? nullptr : &it->second;
}

// A drive is free only with DS_FREE set, no RAID set (255) and none of the failed, spare,
// pass-through or offline bits.
bool ConfigModel::IsFree(const SimDrive& d) {
    return (d.state & DS_FREE) && d.raidSet == 255 &&
           !(d.state & (DS_FAILED | DS_HOTSPARE | DS_PASSTHROUGH | DS_OFFLINE));
}

// Numbers in the text are one-based: enclosure 0, slot 4 gives "Enc#1 Slot#05".
std::string ConfigModel::DriveName(const DriveAddr& a) const {
    return Sas() ? Printf("Enc#%u Slot#%02u", a.enclosure + 1u, a.slot + 1u) : Printf("Slot#%02u", a.slot + 1u);
}

void ConfigModel::Event(uint8_t cat, uint8_t code, const std::string& name, uint8_t ch, uint32_t elapsed,
                        uint32_t errors) {
    AppendEvent(st, cat, code, name, ch, elapsed, errors);
}

// An entry with no members counts as no set here, though FreeRaidIndex still sees its index as
// taken.
SimRaidSet* ConfigModel::Set(uint8_t i) {
    auto it = st.raidSets.find(i);
    return it == st.raidSets.end() || it->second.members.empty() ? nullptr : &it->second;
}

// A volume of zero capacity counts as no volume, matching the capacity tests in the loops below.
SimVolume* ConfigModel::Vol(uint8_t i) {
    auto it = st.volumes.find(i);
    return it == st.volumes.end() || it->second.capacity == 0 ? nullptr : &it->second;
}

// A part carries VF_COMPOSITE_PART without VF_COMPOSITE; the composite volume itself carries
// VF_COMPOSITE.
bool ConfigModel::IsPart(const SimVolume& v) { return (v.flags & VF_COMPOSITE_PART) && !(v.flags & VF_COMPOSITE); }
bool ConfigModel::IsComposite(const SimVolume& v) { return (v.flags & VF_COMPOSITE) != 0; }

std::vector<uint8_t> ConfigModel::VolumesOf(uint8_t set) const {
    std::vector<uint8_t> out;
    for (const auto& v : st.volumes)
        if (v.second.raidSet == set && v.second.capacity) out.push_back(v.first);
    return out;
}

// The lowest index below maxRaidSets with no entry, capped at 256 so the cast fits; -1 when every
// index is taken.
int ConfigModel::FreeRaidIndex() const {
    for (unsigned i = 0; i < st.sys.maxRaidSets && i < 256; ++i)
        if (!st.raidSets.count(static_cast<uint8_t>(i))) return static_cast<int>(i);
    return -1;
}

// Free volume indexes, `count` of them, or an empty list.
std::vector<uint8_t> ConfigModel::FreeVolumeIndexes(unsigned count) const {
    std::vector<uint8_t> out;
    // All or nothing: asking for three when only two indexes are free gives an empty list, so
    // callers test empty().
    for (unsigned i = 0; i < st.sys.maxVolumeSets && i < 256 && out.size() < count; ++i)
        if (!st.volumes.count(static_cast<uint8_t>(i))) out.push_back(static_cast<uint8_t>(i));
    if (out.size() < count) out.clear();
    return out;
}

unsigned ConfigModel::VolumeLimit(const SimRaidSet& rs) const {
    // 128 only when bit 0x80 is set and the low two bits equal 1: 0x81 gives 128, while 0x83 and
    // 0x01 give 16.
    return ((rs.volumeLimitCode & 0x80) && (rs.volumeLimitCode & 3) == 1) ? 128 : 16;
}

// Space: members are used in units of 512 blocks.
uint64_t ConfigModel::MemberSize(const SimRaidSet& rs) {
    // A stored member size wins; otherwise it is the smallest capacity among members that have a
    // drive, and 0 when none has.
    if (rs.memberSize) return rs.memberSize;
    uint64_t size = 0;
    for (const DriveAddr& a : rs.members) {
        const SimDrive* d = Drive(a);
        if (d && (size == 0 || d->capacity < size)) size = d->capacity;
    }
    return size;
}

// The members' worth of data a level holds: level 1 on 4 members gives 2.0, level 3 on 5 gives
// 4.0; any other level, such as the 5 of pass-through volumes, gives 1.0.
double ConfigModel::DataDisks(uint8_t level, unsigned members) {
    switch (level) {
        case 0: return members;
        case 1: return members / 2.0;
        case 2: case 3: return members > 1 ? members - 1.0 : 0.0;
        case 4: return members > 2 ? members - 2.0 : 0.0;
        default: return 1.0;
    }
}

// Minimum member counts per level; levels above 4 never fit.
bool ConfigModel::LevelFits(uint8_t level, unsigned members) {
    switch (level) {
        case 0: return members >= 1;
        case 1: return members >= 2;
        case 2: case 3: return members >= 3;
        case 4: return members >= 4;
        default: return false;
    }
}

// Units each member gives to a volume: its capacity split over the data disks, rounded up to
// 512-block units. Level 2 on 3 members with 1,000,000 blocks gives 500,000 per member, so 977
// units. With no data disks the result is large enough to fail any fit test, and a few such
// results still sum without wrapping.
uint64_t ConfigModel::UsageUnits(uint64_t capacity, uint8_t level, unsigned members) {
    const double dd = DataDisks(level, members);
    if (dd <= 0) return UINT64_MAX / 4;
    const double perMember = static_cast<double>(capacity) / dd;
    return static_cast<uint64_t>((perMember + 511.0) / 512.0);
}

// Composite volumes are skipped because their parts hold the space; skipVolume leaves out the
// volume being changed, and -1 leaves out none.
uint64_t ConfigModel::UsedUnits(uint8_t set, unsigned members, int skipVolume) {
    uint64_t used = 0;
    for (const auto& kv : st.volumes) {
        const SimVolume& v = kv.second;
        if (v.raidSet != set || !v.capacity || IsComposite(v) || kv.first == skipVolume) continue;
        used += UsageUnits(v.capacity, v.level, members);
    }
    return used;
}

// The largest of the first eight free segments, not their sum, so a new volume has to fit one
// segment.
uint64_t ConfigModel::FreeUnits(const SimRaidSet& rs) const {
    uint64_t best = 0;
    const size_t n = std::min<size_t>(rs.freeSegments.size(), 8);
    for (size_t i = 0; i < n; ++i) best = std::max<uint64_t>(best, rs.freeSegments[i]);
    return best;
}

// Rebuilds the free list as a single segment: member units less used units, 0 when used meets or
// exceeds them, clamped to 32 bits. A member size of 1,048,576 blocks gives 2048 units; with 977
// used, 1071 are free.
void ConfigModel::RecomputeFree(uint8_t set) {
    SimRaidSet* rs = Set(set);
    if (!rs) return;
    const uint64_t units = MemberSize(*rs) / 512;
    const uint64_t used = UsedUnits(set, static_cast<unsigned>(rs->members.size()));
    const uint64_t free = used >= units ? 0 : units - used;
    rs->freeSegments.assign(1, static_cast<uint32_t>(std::min<uint64_t>(free, UINT32_MAX)));
}

// Most blocks a new volume of `level` can take on the set.
uint64_t ConfigModel::MaxCapacity(const SimRaidSet& rs, uint8_t level) {
    // Free units times 512 blocks times data disks: 1071 units at level 0 on 3 members gives 1071
    // × 512 × 3 = 1,645,056 blocks.
    const double blocks = static_cast<double>(FreeUnits(rs)) * 512.0 *
                          DataDisks(level, static_cast<unsigned>(rs.members.size()));
    return blocks <= 0 ? 0 : static_cast<uint64_t>(blocks);
}

bool ConfigModel::ChIdLunValid(uint8_t ch, uint8_t id, uint8_t lun) const { return ch <= 2 && id <= 15 && lun <= 7; }
// except is the index of a volume to ignore (-1 for none), and unmapped volumes hold no address.
// On the same id and lun, channel 2 clashes with every channel, and channels 0 and 1 clash only
// with themselves.
bool ConfigModel::ChIdLunTaken(uint8_t ch, uint8_t id, uint8_t lun, int except) const {
    for (const auto& kv : st.volumes) {
        const SimVolume& v = kv.second;
        if (kv.first == except || !v.capacity || !v.mapping) continue;
        if (v.id != id || v.lun != lun) continue;
        if (v.channel == 2 || ch == 2 || v.channel == ch) return true;
    }
    return false;
}

// Needs known and active, no degradation, and no volume status bit besides VS_INITIALIZING, so a
// set can be expanded while it initialises but not while it rebuilds, migrates or checks.
bool ConfigModel::SetNormal(const SimRaidSet& rs, uint8_t set) const {
    if ((rs.state & (kSetActive | kSetKnown)) != (kSetActive | kSetKnown) || rs.degraded) return false;
    for (const auto& kv : st.volumes)
        if (kv.second.raidSet == set && kv.second.capacity && (kv.second.status & ~VS_INITIALIZING)) return false;
    return true;
}

// A set that holds a composite part cannot be deleted or expanded.
bool ConfigModel::HasPart(uint8_t set) const {
    for (const auto& kv : st.volumes)
        if (kv.second.raidSet == set && kv.second.capacity && IsPart(kv.second)) return true;
    return false;
}

// Sixteen characters: the first eight stay '0', and the last eight take hex digits of a number
// built from the tick count, the volume count and the sum of volume indexes. Digits stop once the
// number runs out, so with tick 0 and no volumes the result is 0000000000001000.
std::string ConfigModel::Serial() {
    static const char kHex[] = "0123456789ABCDEF";
    uint32_t n = 0x1000 + static_cast<uint32_t>(rt.ticks) * 131u + static_cast<uint32_t>(st.volumes.size());
    for (const auto& kv : st.volumes) n += kv.first;
    std::string s(16, '0');
    for (int i = 15; i >= 8 && n; --i, n >>= 4) s[static_cast<size_t>(i)] = kHex[n & 15];
    return s;
}

// The start tick both times the task and lets Tick advance it; a task without a taskStart entry
// keeps its progress.
void ConfigModel::StartTask(uint8_t vol, SimVolume& v, uint32_t bit) {
    v.status |= bit;
    v.progress = 0;
    rt.taskStart[vol] = rt.ticks;
}

// ---- RAID sets --------------------------------------------------------------

char ConfigModel::CreateRaid(const std::vector<DriveAddr>& members, const std::string& name,
                              uint8_t limit) {
    // Every member is checked before anything changes, so a refused request leaves the state as it
    // was.
    if (members.empty() || members.size() > 32) return 'G';
    std::set<DriveAddr> seen;
    for (const DriveAddr& a : members) {
        const SimDrive* drv = Drive(a);
        if (!drv) return 'F';
        if (!IsFree(*drv) || !seen.insert(a).second) return 'G';
    }
    const int index = FreeRaidIndex();
    if (index < 0) return 'G';
    SimRaidSet rs;
    rs.name = name.empty() ? Printf("Raid Set # %03u", static_cast<unsigned>(index)) : name;
    rs.members = members;
    rs.state = kSetActive | kSetKnown;
    rs.volumeLimitCode = limit;
    const uint8_t idx = static_cast<uint8_t>(index);
    st.raidSets[idx] = rs;
    // Storing the smallest member capacity keeps the member size fixed, even after members fail
    // and leave missing positions.
    st.raidSets[idx].memberSize = MemberSize(st.raidSets[idx]);
    RecomputeFree(idx);
    st.Derive();
    Event(EVC_RAIDSET, EV_RS_CREATE, st.raidSets[idx].name);
    return 'A';
}

// The name is copied before the erase because v points into the table.
void ConfigModel::DeleteVolume(uint8_t vol) {
    SimVolume* v = Vol(vol);
    if (!v) return;
    const std::string name = v->name;
    st.volumes.erase(vol);
    rt.taskStart.erase(vol);
    Event(EVC_VOLUME, EV_VOL_DELETE, name);
}

char ConfigModel::DelRaid(uint8_t set) {
    SimRaidSet* rs = Set(set);
    if (!rs) return 'D';
    // Pass-through sets are removed through DeletePass, and a set holding a composite part cannot
    // be deleted.
    if ((rs->state & kSetPassThrough) || HasPart(set)) return 'G';
    for (uint8_t v : VolumesOf(set)) DeleteVolume(v);
    // Surviving members become free, failed ones stay failed, and missing positions have no drive
    // and are passed over.
    for (const DriveAddr& a : rs->members) {
        SimDrive* drv = Drive(a);
        if (drv && !(drv->state & DS_FAILED)) drv->state = DS_FREE;
    }
    const std::string name = rs->name;
    st.raidSets.erase(set);
    st.Derive();
    Event(EVC_RAIDSET, EV_RS_DELETE, name);
    return 'A';
}

char ConfigModel::ActivateRaid(uint8_t set) {
    SimRaidSet* rs = Set(set);
    if (!rs) return 'D';
    rs->state = static_cast<uint8_t>(rs->state | kSetActive | kSetKnown);
    return 'A';
}

char ConfigModel::OfflineRaid(uint8_t set) {
    SimRaidSet* rs = Set(set);
    if (!rs) return 'D';
    if (rs->state & kSetPassThrough) return 'G';
    // Only the active bit is cleared; known stays set, and ActivateRaid sets the bit again.
    rs->state = static_cast<uint8_t>(rs->state & ~kSetActive);
    Event(EVC_OTHER, EV_NEW_OFFLINED, rs->name);
    return 'A';
}

char ConfigModel::ExpandRaid(uint8_t set, const std::vector<DriveAddr>& added,
                              const std::vector<LevelChange>& changes) {
    SimRaidSet* rs = Set(set);
    if (!rs) return 'D';
    if (rs->state & kSetPassThrough) return 'G';
    // D means no set, B a set that is not normal, G a request that is refused, F an unknown drive,
    // and K not enough space.
    if (!SetNormal(*rs, set)) return 'B';
    if (HasPart(set) || added.empty()) return 'G';
    const uint64_t memberSize = MemberSize(*rs);
    std::set<DriveAddr> seen(rs->members.begin(), rs->members.end());
    for (const DriveAddr& a : added) {
        const SimDrive* drv = Drive(a);
        if (!drv) return 'F';
        if (!IsFree(*drv) || !seen.insert(a).second) return 'G';
        // Each added drive must hold at least the set's member size, which does not grow with the
        // expansion.
        if (drv->capacity < memberSize) return 'K';
    }
    const unsigned before = static_cast<unsigned>(rs->members.size());
    const unsigned after = before + static_cast<unsigned>(added.size());
    if (after > 32) return 'G';
    // The new layout of every volume must fit the new members.
    std::map<uint8_t, LevelChange> byVol;
    // Each change must name a volume on this set and a level that fits the new member count; a
    // second entry for the same volume replaces the first.
    for (const LevelChange& c : changes) {
        const SimVolume* v = Vol(c.volume);
        if (!v || v->raidSet != set) return 'E';
        if (c.level > 4 || (c.level == 4 && !st.sys.raid6Support) || c.stripe > 8) return 'G';
        if (!LevelFits(c.level, after)) return 'G';
        byVol[c.volume] = c;
    }
    uint64_t used = 0;
    // The space test lays every volume over the new member count, at its new level if it is
    // changing. Level 0 at 1,000,000 blocks takes 489 units on 4 members and 392 on 5, and the
    // total must stay within the unchanged member units.
    for (uint8_t vi : VolumesOf(set)) {
        const SimVolume& v = st.volumes[vi];
        const uint8_t level = byVol.count(vi) ? byVol[vi].level : v.level;
        used += UsageUnits(v.capacity, level, after);
    }
    if (used > memberSize / 512) return 'K';

    rs->members.insert(rs->members.end(), added.begin(), added.end());
    const std::vector<uint8_t> vols = VolumesOf(set);
    // The old member count is kept only while volumes migrate; Tick clears it once no migration
    // remains.
    rs->priorMemberCount = vols.empty() ? 0 : static_cast<uint8_t>(before);
    Event(EVC_RAIDSET, EV_RS_EXPAND, rs->name);
    for (uint8_t vi : vols) {
        SimVolume& v = st.volumes[vi];
        if (byVol.count(vi)) {
            v.level = byVol[vi].level;
            // Stripe code s stands for 8 << s blocks, so code 3 is 64 blocks.
            v.stripeBlocks = 8u << byVol[vi].stripe;
        }
        // Every volume on the set migrates, whether its level changed or not.
        StartTask(vi, v, VS_MIGRATING);
        Event(EVC_VOLUME, EV_VOL_START_MIGRATE, v.name);
    }
    RecomputeFree(set);
    st.Derive();
    return 'A';
}

// ---- hot spares ---------------------------------------------------------------

char ConfigModel::MakeSpare(const DriveAddr& a, uint8_t scope, uint16_t raidSet) {
    SimDrive* drv = Drive(a);
    if (!drv) return 'F';
    if (!IsFree(*drv)) return 'G';
    drv->state = DS_HOTSPARE;
    drv->hotSpareScope = scope;
    // A raid-set number is kept only for a spare dedicated to a set.
    drv->hotSpareRaidSet = scope == HS_RAIDSET ? raidSet : 0;
    Event(EVC_OTHER, EV_NEW_HS_CREATE, DriveName(a));
    return 'A';
}

char ConfigModel::CreateSpares(const std::vector<DriveAddr>& drives, uint8_t scope, uint16_t raidSet) {
    if (scope == HS_RAIDSET) {
        if (raidSet > 255) return 'D';
        const SimRaidSet* rs = Set(static_cast<uint8_t>(raidSet));
        if (!rs) return 'D';
        if (rs->state & kSetPassThrough) return 'G';
    }
    // Every drive is checked before any becomes a spare, so a refused list changes nothing.
    for (const DriveAddr& a : drives) {
        const SimDrive* drv = Drive(a);
        if (!drv) return 'F';
        if (!IsFree(*drv)) return 'G';
    }
    for (const DriveAddr& a : drives) MakeSpare(a, scope, raidSet);
    st.Derive();
    // New spares are offered to every set at once, so a degraded set starts its rebuild now.
    for (auto& kv : st.raidSets) TryRebuild(kv.first);
    return 'A';
}

char ConfigModel::DeleteSpares(const std::vector<DriveAddr>& drives) {
    // Every drive must exist and be a spare before any is released.
    for (const DriveAddr& a : drives) {
        const SimDrive* drv = Drive(a);
        if (!drv) return 'F';
        if (!(drv->state & DS_HOTSPARE)) return 'G';
    }
    for (const DriveAddr& a : drives) {
        SimDrive* drv = Drive(a);
        drv->state = DS_FREE;
        drv->hotSpareScope = 0;
        drv->hotSpareRaidSet = 0;
        Event(EVC_OTHER, EV_NEW_HS_DELETE, DriveName(a));
    }
    st.Derive();
    return 'A';
}

// ---- failures and rebuilds ---------------------------------------------------

unsigned ConfigModel::Tolerance(uint8_t level) { return level == 0 ? 0 : level == 4 ? 2 : level == 5 ? 0 : 1; }

// A hot spare for the set: dedicated to it, then to a member's
// enclosure, then global; big enough for a member.
const DriveAddr* ConfigModel::FindSpare(uint8_t set, const SimRaidSet& rs, uint64_t memberSize) {
    // Candidates are ranked 0 when dedicated to this set, 1 when they are enclosure spares sharing
    // an enclosure with a member, and 2 when global; ineligible ones keep 99 and never beat the
    // starting rank. On a tie the first found wins.
    const DriveAddr* best = nullptr;
    int bestRank = 99;
    for (const auto& kv : st.drives) {
        const SimDrive& d = kv.second;
        if (!(d.state & DS_HOTSPARE) || (d.state & DS_FAILED) || d.capacity < memberSize) continue;
        int rank = 99;
        if (d.hotSpareScope == HS_RAIDSET && d.hotSpareRaidSet == set) rank = 0;
        else if (d.hotSpareScope == HS_ENCLOSURE) {
            // A missing member keeps its enclosure when it fails, so a failed drive's enclosure
            // still counts here.
            for (const DriveAddr& m : rs.members)
                if (m.enclosure == kv.first.enclosure) rank = 1;
        } else if (d.hotSpareScope == HS_GLOBAL) rank = 2;
        if (rank < bestRank) {
            bestRank = rank;
            best = &kv.first;
        }
    }
    return best;
}

// Replaces missing members of a degraded set with hot spares and starts
// the rebuild of its volumes.
void ConfigModel::TryRebuild(uint8_t set) {
    SimRaidSet* rs = Set(set);
    if (!rs || !rs->degraded || (rs->state & kSetPassThrough)) return;
    const std::vector<uint8_t> vols = VolumesOf(set);
    // A set without volumes can always take spares; otherwise some volume must need a rebuild
    // without having failed.
    bool rebuildable = vols.empty();
    for (uint8_t vi : vols)
        if ((st.volumes[vi].status & VS_NEED_REBUILD) && !(st.volumes[vi].status & VS_FAILED)) rebuildable = true;
    if (!rebuildable) return;
    const uint64_t memberSize = MemberSize(*rs);
    bool used = false;
    for (size_t p = 0; p < rs->members.size(); ++p) {
        // One spare for each missing position; once no spare is left, the remaining positions stay
        // missing.
        if (rs->members[p].slot != kMissing) continue;
        const DriveAddr* spare = FindSpare(set, *rs, memberSize);
        if (!spare) break;
        const DriveAddr a = *spare;
        SimDrive* drv = Drive(a);
        drv->state = DS_FREE;   // Derive makes it a member
        drv->hotSpareScope = 0;
        // Clearing the spare state keeps FindSpare from offering the same drive for the next
        // position.
        drv->hotSpareRaidSet = 0;
        rs->members[p] = a;
        used = true;
        Event(EVC_OTHER, EV_NEW_HS_USED, DriveName(a));
    }
    if (!used) return;
    st.Derive();
    Event(EVC_RAIDSET, EV_RS_REBUILD, rs->name);
    bool stillMissing = false;
    for (const DriveAddr& m : rs->members) stillMissing |= m.slot == kMissing;
    // Only a set without volumes is made whole here; with volumes, Tick clears degraded once their
    // rebuilds end.
    if (vols.empty() && !stillMissing) rs->degraded = 0;
    for (uint8_t vi : vols) {
        SimVolume& v = st.volumes[vi];
        if (!(v.status & VS_NEED_REBUILD) || (v.status & VS_FAILED)) continue;
        // The need-rebuild flag gives way to a running rebuild with a fresh start tick.
        v.status &= ~VS_NEED_REBUILD;
        StartTask(vi, v, VS_REBUILDING);
        Event(EVC_VOLUME, EV_VOL_START_REBUILD, v.name);
    }
}

char ConfigModel::FailDrive(const DriveAddr& a) {
    SimDrive* drv = Drive(a);
    if (!drv) return 'F';
    // A drive that has already failed cannot fail again.
    if (drv->state & DS_FAILED) return 'G';
    const uint8_t set = drv->raidSet;
    drv->state = DS_FAILED;
    drv->hotSpareScope = 0;
    drv->hotSpareRaidSet = 0;
    Event(EVC_DEVICE, EV_DEV_FAILED, DriveName(a), a.slot);
    // A drive outside any set (255), or whose set is gone, only changes its own state.
    SimRaidSet* rs = set != 255 ? Set(set) : nullptr;
    if (!rs) {
        st.Derive();
        return 'A';
    }
    if (rs->state & kSetPassThrough) {
        // A pass-through disk has no redundancy, so its volume fails outright and no rebuild is
        // tried.
        for (uint8_t vi : VolumesOf(set)) st.volumes[vi].status = VS_FAILED;
        st.Derive();
        return 'A';
    }
    size_t pos = 0;
    unsigned missing = 0;
    // Marks the drive's position missing and counts every missing position, earlier failures
    // included; pos stays 0 if the drive is not listed.
    for (size_t p = 0; p < rs->members.size(); ++p) {
        if (rs->members[p] == a) {
            pos = p;
            rs->members[p].slot = kMissing;
        }
        missing += rs->members[p].slot == kMissing;
    }
    rs->degraded = 1;
    Event(EVC_RAIDSET, EV_RS_DEGRADED, rs->name);
    for (uint8_t vi : VolumesOf(set)) {
        SimVolume& v = st.volumes[vi];
        if (v.status & VS_FAILED) continue;
        // Level 2 tolerates one missing member, so the second failure fails the volume. Composite
        // volumes within tolerance are left untouched, and beyond it they fail like any other
        // volume.
        if (missing > Tolerance(v.level) || IsComposite(v)) {
            if (IsComposite(v) && missing <= Tolerance(v.level)) continue;
            v.status = VS_FAILED;
            v.progress = 0;
            rt.taskStart.erase(vi);
            Event(EVC_VOLUME, EV_VOL_FAILED, v.name);
            continue;
        }
        // The rebuild masks have 32 bits, matching the 32-member limit.
        if (pos < 32) {
            v.rebuildMembers |= 1u << pos;
            v.rebuiltMembers &= ~(1u << pos);
        }
        if (v.status & VS_REBUILDING) {   // the rebuild starts over
            v.status &= ~VS_REBUILDING;
            rt.taskStart.erase(vi);
        }
        v.status |= VS_NEED_REBUILD;
        Event(EVC_VOLUME, EV_VOL_DEGRADED, v.name);
    }
    st.Derive();
    // Run last, so a waiting spare takes the new hole at once.
    TryRebuild(set);
    return 'A';
}

// ---- volume sets -----------------------------------------------------------------

char ConfigModel::CheckVolArgs(const VolArgs& a) const {
    // Level, stripe code, encryption kind, size and a free host address are all checked before a
    // volume is made.
    if (a.level > 4 || (a.level == 4 && !st.sys.raid6Support)) return 'G';
    if (a.stripe > 8 || a.enc > 4 || a.blocks == 0) return 'G';
    if (!ChIdLunValid(a.ch, a.id, a.lun) || ChIdLunTaken(a.ch, a.id, a.lun, -1)) return 'G';
    return 'A';
}

void ConfigModel::SetHostMapping(SimVolume& v, const PassArgs& p) {
    v.channel = p.ch;
    v.id = p.id;
    v.lun = p.lun;
    v.tagged = p.tagged;
    v.cache = p.cache;
    v.transferMode = p.transfer;
}

// Builds the record only; the caller stores it. A nonzero enc sets the encryption flag and becomes
// the key kind that key files are later matched against.
SimVolume ConfigModel::NewVolume(const VolArgs& a, uint8_t set, uint64_t capacity, uint8_t index) {
    SimVolume v;
    v.name = a.name.empty() ? Printf("Volume Set # %03u", index) : a.name;
    v.raidSet = set;
    v.capacity = capacity;
    v.stripeBlocks = 8u << a.stripe;
    SetHostMapping(v, PassArgs{a.ch, a.id, a.lun, a.tagged, a.cache, a.transfer});
    v.level = a.level;
    v.mapping = 1;
    v.keyType = a.enc;
    v.flags = a.enc ? static_cast<uint32_t>(VF_ENCRYPTED) : 0u;
    v.serial = Serial();
    return v;
}

char ConfigModel::CreateVol(uint8_t set, const VolArgs& a) {
    SimRaidSet* rs = Set(set);
    if (!rs) return 'D';
    if (rs->state & kSetPassThrough) return 'G';
    // An offline or degraded set refuses new volumes with B, unlike a pass-through set, which
    // refuses with G.
    if ((rs->state & kSetActive) == 0 || rs->degraded) return 'B';
    char rc = CheckVolArgs(a);
    if (rc != 'A') return rc;
    if (!LevelFits(a.level, static_cast<unsigned>(rs->members.size()))) return 'G';
    if (VolumesOf(set).size() >= VolumeLimit(*rs)) return 'G';
    const std::vector<uint8_t> idx = FreeVolumeIndexes(1);
    if (idx.empty()) return 'G';
    const uint64_t max = MaxCapacity(*rs, a.level);
    // K when the set has no free space left for this level.
    if (max == 0) return 'K';
    // A capacity beyond the free space takes all of it.
    SimVolume v = NewVolume(a, set, std::min(a.blocks, max), idx[0]);
    st.volumes[idx[0]] = v;
    RecomputeFree(set);
    Event(EVC_VOLUME, EV_VOL_CREATE, v.name);
    // The task starts only after the record is stored, because StartTask takes a reference into
    // the table.
    StartTask(idx[0], st.volumes[idx[0]], VS_INITIALIZING);
    Event(EVC_VOLUME, EV_VOL_START_INIT, v.name);
    return 'A';
}

char ConfigModel::CreateComposite(const std::vector<uint8_t>& sets, const VolArgs& a) {
    if (!st.sys.compositeVolumes) return 'H';
    const unsigned count = static_cast<unsigned>(sets.size());
    if (count == 0 || count > 8) return 'G';
    // Flag bit 0x02 is required, and the level must be at least 2.
    if (!(a.flags & 0x02) || a.level < 2) return 'G';
    char rc = CheckVolArgs(a);
    if (rc != 'A') return rc;
    std::set<uint8_t> distinct(sets.begin(), sets.end());
    if (distinct.size() != sets.size()) return 'G';
    size_t members = 0;
    uint64_t maxPart = UINT64_MAX;
    for (uint8_t s : sets) {
        SimRaidSet* rs = Set(s);
        if (!rs) return 'D';
        if (rs->state & kSetPassThrough) return 'G';
        if ((rs->state & kSetActive) == 0 || rs->degraded) return 'B';
        if (members && members != rs->members.size()) return 'G';
        members = rs->members.size();
        if (!LevelFits(a.level, static_cast<unsigned>(members))) return 'G';
        // The first set holds the composite volume as well as its own part, so it needs two free
        // places.
        if (VolumesOf(s).size() + (s == sets[0] ? 2 : 1) > VolumeLimit(*rs)) return 'G';
        maxPart = std::min(maxPart, MaxCapacity(*rs, a.level));
    }
    // idx[0] is the composite volume and idx[i + 1] the part on sets[i].
    const std::vector<uint8_t> idx = FreeVolumeIndexes(count + 1);
    if (idx.empty()) return 'G';
    // The size is split evenly and capped by the smallest free space, and the composite volume is
    // part × count, so a remainder is dropped: 1,000,001 blocks over 2 sets gives parts of 500,000
    // and a total of 1,000,000.
    const uint64_t part = std::min<uint64_t>(a.blocks / count, maxPart);
    if (part == 0) return 'K';

    SimVolume comp = NewVolume(a, sets[0], part * count, idx[0]);
    comp.flags |= VF_COMPOSITE;
    comp.subSetCount = static_cast<uint8_t>(count);
    comp.memberCount = static_cast<uint8_t>(members);
    st.volumes[idx[0]] = comp;
    Event(EVC_VOLUME, EV_VOL_CREATE, comp.name);
    StartTask(idx[0], st.volumes[idx[0]], VS_INITIALIZING);
    for (unsigned i = 0; i < count; ++i) {
        VolArgs pa = a;
        // Parts are unencrypted and unmapped and take the composite volume's name, which DelVol
        // uses to find them.
        pa.enc = 0;
        SimVolume p = NewVolume(pa, sets[i], part, idx[i + 1]);
        p.name = comp.name;
        p.flags = VF_COMPOSITE_PART;
        p.mapping = 0;
        p.channel = p.id = p.lun = 0;
        st.volumes[idx[i + 1]] = p;
        StartTask(idx[i + 1], st.volumes[idx[i + 1]], VS_INITIALIZING);
        // Only the parts use set space, because UsedUnits skips the composite volume.
        RecomputeFree(sets[i]);
    }
    Event(EVC_VOLUME, EV_VOL_START_INIT, comp.name);
    return 'A';
}

char ConfigModel::ModifyVol(uint8_t vi, const VolArgs& a) {
    SimVolume* v = Vol(vi);
    if (!v) return 'E';
    // Parts and pass-through volumes (level 5) cannot be modified, and a volume with any status
    // bit set is busy (C).
    if (IsPart(*v) || v->level == 5) return 'G';
    if (v->status != 0) return 'C';
    const std::string& name = a.name;
    const uint64_t blocks = a.blocks;
    const uint8_t level = a.level, stripe = a.stripe, ch = a.ch, id = a.id, lun = a.lun;
    if (level > 4 || (level == 4 && !st.sys.raid6Support) || stripe > 8) return 'G';
    if (!ChIdLunValid(ch, id, lun) || ChIdLunTaken(ch, id, lun, vi)) return 'G';
    const bool levelChange = level != v->level;
    const bool stripeChange = (8u << stripe) != v->stripeBlocks;
    // blocks 0 keeps the capacity, and a smaller value is refused, so volumes only grow.
    const bool grow = blocks != 0 && blocks != v->capacity;
    if (blocks != 0 && blocks < v->capacity) return 'G';
    // A composite volume can change only its name and host settings.
    if (IsComposite(*v) && (levelChange || stripeChange || grow)) return 'G';
    SimRaidSet* rs = Set(v->raidSet);
    if (!rs) return 'D';
    const unsigned members = static_cast<unsigned>(rs->members.size());
    if (levelChange && !LevelFits(level, members)) return 'G';
    if (levelChange || grow) {
        // Space test: the other volumes on the set plus this one at its new size and level.
        const uint64_t used = UsedUnits(v->raidSet, members, vi) +
                              UsageUnits(grow ? blocks : v->capacity, level, members);
        if (used > MemberSize(*rs) / 512) return 'K';
    }
    // An empty name keeps the old one; every other field is written even when unchanged.
    if (!name.empty()) v->name = name;
    if (grow) v->capacity = blocks;
    v->level = level;
    v->stripeBlocks = 8u << stripe;
    v->channel = ch;
    v->id = id;
    v->lun = lun;
    v->tagged = a.tagged;
    v->cache = a.cache;
    v->transferMode = a.transfer;
    Event(EVC_VOLUME, EV_VOL_MODIFY, v->name);
    // A migration starts only when the level, stripe or size changes.
    if (levelChange || stripeChange || grow) {
        StartTask(vi, *v, VS_MIGRATING);
        Event(EVC_VOLUME, EV_VOL_START_MIGRATE, v->name);
    }
    RecomputeFree(v->raidSet);
    return 'A';
}

char ConfigModel::DelVol(uint8_t vol) {
    SimVolume* v = Vol(vol);
    if (!v) return 'E';
    // A part goes only with its composite volume, and a pass-through volume only through
    // DeletePass.
    if (IsPart(*v)) return 'G';
    const SimRaidSet* rs = Set(v->raidSet);
    if (rs && (rs->state & kSetPassThrough)) return 'G';
    std::set<uint8_t> touched{v->raidSet};
    if (IsComposite(*v)) {
        // Its parts go with it.
        std::vector<uint8_t> parts;
        // Parts are found by sharing the composite volume's name.
        for (const auto& kv : st.volumes)
            if (IsPart(kv.second) && kv.second.name == v->name && kv.second.capacity) parts.push_back(kv.first);
        for (uint8_t p : parts) {
            touched.insert(st.volumes[p].raidSet);
            st.volumes.erase(p);
            rt.taskStart.erase(p);
        }
    }
    DeleteVolume(vol);
    // Free space is recomputed for each set that lost a volume.
    for (uint8_t s : touched) RecomputeFree(s);
    return 'A';
}

char ConfigModel::StartCheck(uint8_t vol) {
    SimVolume* v = Vol(vol);
    if (!v) return 'E';
    // Checks run only on levels 2 to 4, and only on an idle volume that is not a part.
    if (v->level < 2 || v->level > 4 || IsPart(*v)) return 'G';
    if (v->status != 0) return 'C';
    for (const auto& kv : st.volumes)
        if (kv.second.status & VS_CHECKING) return 'G';   // one check at a time
    StartTask(vol, *v, VS_CHECKING);
    Event(EVC_VOLUME, EV_VOL_START_CHECK, v->name);
    return 'A';
}

char ConfigModel::StopCheck() {
    bool any = false;
    for (auto& kv : st.volumes) {
        SimVolume& v = kv.second;
        if (!(v.status & VS_CHECKING)) continue;
        any = true;
        v.status &= ~VS_CHECKING;
        v.progress = 0;
        // A check without a start tick, one a scenario described, reports an elapsed time of 0.
        const uint64_t start = rt.taskStart.count(kv.first) ? rt.taskStart[kv.first] : rt.ticks;
        rt.taskStart.erase(kv.first);
        Event(EVC_VOLUME, EV_VOL_STOP_CHECK, v.name, 0,
              static_cast<uint32_t>((rt.ticks - start) * rt.tickSeconds * 10));
    }
    // Every running check stops; G when none was running.
    return any ? 'A' : 'G';
}

char ConfigModel::LockVol(uint8_t vol) {
    SimVolume* v = Vol(vol);
    if (!v) return 'E';
    if (!(v->flags & VF_ENCRYPTED)) return 'G';
    // Only the loaded flag is cleared and the key stays stored, so a later key file carrying the
    // same key unlocks the volume again.
    v->flags &= ~VF_KEY_LOADED;
    return 'A';
}

char ConfigModel::Schedule(const uint8_t (&p)[4]) {
    // Each byte has its own upper limit; values that pass are stored as given.
    if (p[0] > 10 || p[1] > 9 || p[2] > 1 || p[3] > 1) return 'G';
    std::memcpy(rt.schedule, p, 4);
    return 'A';
}

// ---- pass-through disks ---------------------------------------------------------

// The pass-through set and volume of a drive; false when it is none.
// A failed pass-through disk is still one (so that it can be deleted).
bool ConfigModel::PassOf(const DriveAddr& a, uint8_t* set, uint8_t* vol) {
    for (const auto& kv : st.raidSets) {
        const SimRaidSet& rs = kv.second;
        if (!(rs.state & kSetPassThrough) || std::find(rs.members.begin(), rs.members.end(), a) == rs.members.end())
            continue;
        const std::vector<uint8_t> vols = VolumesOf(kv.first);
        // A pass-through set without a volume counts as none.
        if (vols.empty()) return false;
        *set = kv.first;
        *vol = vols[0];
        return true;
    }
    return false;
}

char ConfigModel::CreatePass(const DriveAddr& a, const PassArgs& p) {
    SimDrive* drv = Drive(a);
    if (!drv) return 'F';
    if (!IsFree(*drv)) return 'G';
    if (!ChIdLunValid(p.ch, p.id, p.lun) || ChIdLunTaken(p.ch, p.id, p.lun, -1)) return 'G';
    const int set = FreeRaidIndex();
    const std::vector<uint8_t> vol = FreeVolumeIndexes(1);
    if (set < 0 || vol.empty()) return 'G';
    // The name uses only the slot, so the same slot in two enclosures gives the same name.
    const std::string name = Printf("PassThrough#%02u", a.slot + 1u);
    SimRaidSet rs;
    rs.name = name;
    rs.members.push_back(a);
    rs.memberSize = drv->capacity;
    rs.state = kSetPassThrough | kSetActive | kSetKnown;
    // A single free segment of 0 leaves no room for other volumes on the set.
    rs.freeSegments.assign(1, 0);
    st.raidSets[static_cast<uint8_t>(set)] = rs;
    SimVolume v;
    v.name = name;
    v.raidSet = static_cast<uint8_t>(set);
    v.capacity = drv->capacity;
    // Level 5 marks the pass-through volume, which the level checks above then keep out of modify,
    // check and rebuild.
    v.level = 5;
    v.stripeBlocks = 0;
    SetHostMapping(v, p);
    v.mapping = 1;
    v.memberCount = 1;
    v.serial = Serial();
    st.volumes[vol[0]] = v;
    st.Derive();
    Event(EVC_DEVICE, EV_DEV_PT_CREATE, DriveName(a), a.slot);
    return 'A';
}

char ConfigModel::ModifyPass(const DriveAddr& a, const PassArgs& p) {
    if (!Drive(a)) return 'F';
    uint8_t set = 0, vi = 0;
    if (!PassOf(a, &set, &vi)) return 'G';
    // The volume's own index is excepted, so keeping its current address passes.
    if (!ChIdLunValid(p.ch, p.id, p.lun) || ChIdLunTaken(p.ch, p.id, p.lun, vi)) return 'G';
    SetHostMapping(st.volumes[vi], p);
    Event(EVC_DEVICE, EV_DEV_PT_MODIFY, DriveName(a), a.slot);
    return 'A';
}

char ConfigModel::DeletePass(const DriveAddr& a) {
    SimDrive* drv = Drive(a);
    if (!drv) return 'F';
    uint8_t set = 0, vi = 0;
    if (!PassOf(a, &set, &vi)) return 'G';
    st.volumes.erase(vi);
    rt.taskStart.erase(vi);
    st.raidSets.erase(set);
    // A failed drive stays failed after its pass-through disk is deleted.
    if (!(drv->state & DS_FAILED)) drv->state = DS_FREE;
    st.Derive();
    Event(EVC_DEVICE, EV_DEV_PT_DELETE, DriveName(a), a.slot);
    return 'A';
}

char ConfigModel::IdentifySas(uint8_t mode, uint8_t enclosure, uint8_t slot) {
    // Mode 0 needs an existing drive, mode 1 an existing enclosure index, and mode 2 needs
    // neither.
    if (mode > 2) return 'G';
    if (mode == 0 && !Drive(Addr(enclosure, slot))) return 'F';
    if (mode == 1 && enclosure >= st.enclosures.size()) return 'G';
    rt.identifyMode = mode;
    rt.identifyEnclosure = enclosure;
    rt.identifySlot = slot;
    return 'A';
}

char ConfigModel::IdentifySlots(uint32_t bitmap) {
    rt.identifyBitmap = bitmap;
    return 'A';
}

// ---- tasks -----------------------------------------------------------------------

void ConfigModel::Tick() {
    ++rt.ticks;
    std::set<uint8_t> settle;
    for (auto& kv : st.volumes) {
        SimVolume& v = kv.second;
        if (!v.capacity || !(v.status & kTaskBits) || (v.status & VS_FAILED)) continue;
        // One task runs at a time: rebuild, migration, initialisation, check.
        uint32_t bit = (v.status & VS_REBUILDING)   ? VS_REBUILDING
                       : (v.status & VS_MIGRATING)  ? VS_MIGRATING
                       : (v.status & VS_INITIALIZING) ? VS_INITIALIZING
                                                     : VS_CHECKING;
        // Tasks a scenario describes keep their progress; tasks the
        // firmware started advance.
        if (!rt.taskStart.count(kv.first)) continue;
        // Progress counts to 1000: with a step of 250, a task completes on its fourth tick.
        v.progress += rt.progressStep;
        if (v.progress < 1000) continue;
        // Elapsed time in tenths of a second: 4 ticks at 0.5 s each give 20.
        const uint32_t elapsed =
            static_cast<uint32_t>((rt.ticks - rt.taskStart[kv.first]) * rt.tickSeconds * 10);
        v.progress = 0;
        v.status &= ~bit;
        // Restarting the clock times a task still waiting, such as initialisation after a
        // migration, from now.
        rt.taskStart[kv.first] = rt.ticks;
        const bool part = IsPart(v);
        uint8_t code = EV_VOL_COMPLETE_INIT;
        if (bit == VS_REBUILDING) {
            code = EV_VOL_COMPLETE_REBUILD;
            v.rebuildMembers = 0;
            v.rebuiltMembers = 0;
        } else if (bit == VS_MIGRATING) {
            code = EV_VOL_COMPLETE_MIGRATE;
        } else if (bit == VS_CHECKING) {
            code = EV_VOL_COMPLETE_CHECK;
        }
        settle.insert(v.raidSet);
        if (!(v.status & kTaskBits)) rt.taskStart.erase(kv.first);
        // Parts complete without an event; their composite volume reports for them.
        if (!part) Event(EVC_VOLUME, code, v.name, 0, elapsed, 0);
    }
    // A set whose rebuilds and migrations are over is whole again.
    for (uint8_t s : settle) {
        auto it = st.raidSets.find(s);
        if (it == st.raidSets.end()) continue;
        bool rebuilding = false, migrating = false, missing = false;
        for (const auto& kv : st.volumes) {
            if (kv.second.raidSet != s || !kv.second.capacity) continue;
            rebuilding |= (kv.second.status & (VS_REBUILDING | VS_NEED_REBUILD)) != 0;
            migrating |= (kv.second.status & VS_MIGRATING) != 0;
        }
        for (const DriveAddr& a : it->second.members) missing |= a.slot == kMissing;
        // A set stays degraded while any volume needs or runs a rebuild, or while a member is
        // still missing.
        if (!rebuilding && !missing) it->second.degraded = 0;
        if (!migrating) it->second.priorMemberCount = 0;
    }
}

void AdvanceTasks(SimState& st, uint32_t ticks) {
    // Each call runs the given number of ticks through a model over st.
    ConfigModel m(st);
    for (uint32_t t = 0; t < ticks; ++t) m.Tick();
}

}  // namespace sim
}  // namespace zv
