// Configuration model of the simulated firmware: what RAID sets, hot spares,
// volume sets (composite ones included), consistency checks, pass-through
// disks, drive identification and failures do to the controller's state,
// the background tasks they start and the events they leave.
//
// The operations take typed arguments; turning request bytes into them is
// the request decoding of sim_config.cpp. Each returns the status letter the
// firmware answers ('A' done; see sim/scenarios/README.md for the refusals).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/state.h"

namespace zv {
namespace sim {

class ConfigModel {
public:
    explicit ConfigModel(SimState& s) : st(s), rt(s.runtime) {}

    // Arguments of a volume request (create, composite create, modify).
    struct VolArgs {
        std::string name;
        uint64_t blocks = 0;
        uint8_t level = 0, stripe = 0, ch = 0, id = 0, lun = 0, tagged = 0, cache = 0, transfer = 0, flags = 0,
                enc = 0;
    };
    // A new level and stripe for one volume of an expanded RAID set.
    struct LevelChange {
        uint8_t volume, level, stripe;
    };
    // Host mapping of a pass-through disk.
    struct PassArgs {
        uint8_t ch = 0, id = 0, lun = 0, tagged = 0, cache = 0, transfer = 0;
    };

    bool Sas() const { return st.IsSas(); }
    // A drive address as this controller keys it (enclosure 0 on types 1, 2).
    DriveAddr Addr(uint8_t enclosure, uint8_t slot) const;

    // RAID sets. volumeLimitCode: the set's volume limit byte.
    char CreateRaid(const std::vector<DriveAddr>& members, const std::string& name, uint8_t volumeLimitCode);
    char DelRaid(uint8_t set);
    char ActivateRaid(uint8_t set);
    char OfflineRaid(uint8_t set);
    char ExpandRaid(uint8_t set, const std::vector<DriveAddr>& added, const std::vector<LevelChange>& changes);

    // Hot spares: scope HS_GLOBAL, HS_RAIDSET (of raidSet) or HS_ENCLOSURE.
    // Every drive is checked before any changes.
    char CreateSpares(const std::vector<DriveAddr>& drives, uint8_t scope, uint16_t raidSet);
    char DeleteSpares(const std::vector<DriveAddr>& drives);

    char FailDrive(const DriveAddr& a);

    // Volume sets.
    char CreateVol(uint8_t set, const VolArgs& a);
    // sets: 1 to 8 RAID sets, the composite volume lives in the first.
    char CreateComposite(const std::vector<uint8_t>& sets, const VolArgs& a);
    // blocks 0 keeps the capacity; an empty name keeps the name.
    char ModifyVol(uint8_t vol, const VolArgs& a);
    char DelVol(uint8_t vol);
    char StartCheck(uint8_t vol);
    char StopCheck();
    char LockVol(uint8_t vol);
    // scheduler, idle, scrub bad blocks, recompute parity.
    char Schedule(const uint8_t (&schedule)[4]);

    // Pass-through disks.
    char CreatePass(const DriveAddr& a, const PassArgs& p);
    char ModifyPass(const DriveAddr& a, const PassArgs& p);
    char DeletePass(const DriveAddr& a);

    // Drive identification: a slot bit map (types 1, 2), or mode 0 drive,
    // 1 enclosure, 2 none (type 3).
    char IdentifySlots(uint32_t bitmap);
    char IdentifySas(uint8_t mode, uint8_t enclosure, uint8_t slot);

    // One tick of the task clock.
    void Tick();

private:
    SimDrive* Drive(const DriveAddr& a);
    static bool IsFree(const SimDrive& d);
    std::string DriveName(const DriveAddr& a) const;
    void Event(uint8_t cat, uint8_t code, const std::string& name, uint8_t ch = 0, uint32_t elapsed = 0,
               uint32_t errors = 0);
    SimRaidSet* Set(uint8_t i);
    SimVolume* Vol(uint8_t i);
    static bool IsPart(const SimVolume& v);
    static bool IsComposite(const SimVolume& v);
    std::vector<uint8_t> VolumesOf(uint8_t set) const;
    int FreeRaidIndex() const;
    std::vector<uint8_t> FreeVolumeIndexes(unsigned count) const;
    unsigned VolumeLimit(const SimRaidSet& rs) const;
    uint64_t MemberSize(const SimRaidSet& rs);
    static double DataDisks(uint8_t level, unsigned members);
    static bool LevelFits(uint8_t level, unsigned members);
    static uint64_t UsageUnits(uint64_t capacity, uint8_t level, unsigned members);
    uint64_t UsedUnits(uint8_t set, unsigned members, int skipVolume = -1);
    uint64_t FreeUnits(const SimRaidSet& rs) const;
    void RecomputeFree(uint8_t set);
    uint64_t MaxCapacity(const SimRaidSet& rs, uint8_t level);
    bool ChIdLunValid(uint8_t ch, uint8_t id, uint8_t lun) const;
    bool ChIdLunTaken(uint8_t ch, uint8_t id, uint8_t lun, int except) const;
    bool SetNormal(const SimRaidSet& rs, uint8_t set) const;
    bool HasPart(uint8_t set) const;
    std::string Serial();
    void StartTask(uint8_t vol, SimVolume& v, uint32_t bit);
    char MakeSpare(const DriveAddr& a, uint8_t scope, uint16_t raidSet);
    static unsigned Tolerance(uint8_t level);
    const DriveAddr* FindSpare(uint8_t set, const SimRaidSet& rs, uint64_t memberSize);
    void TryRebuild(uint8_t set);
    void DeleteVolume(uint8_t vol);
    char CheckVolArgs(const VolArgs& a) const;
    static void SetHostMapping(SimVolume& v, const PassArgs& p);
    SimVolume NewVolume(const VolArgs& a, uint8_t set, uint64_t capacity, uint8_t index);
    bool PassOf(const DriveAddr& a, uint8_t* set, uint8_t* vol);

    SimState& st;
    SimRuntime& rt;
};

}  // namespace sim
}  // namespace zv
