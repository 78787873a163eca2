// Readers shared by the handlers of the RAID controller command set.
#include "commands/arg_readers.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "commands/raid_display.h"

namespace zv {

// Reads the three keys in the fixed order ch, id, lun and stops at the first Bad one, so a bad id=
// leaves *lun untouched; an absent key leaves its value as the caller set it.
bool ReadChIdLun(ArgReader& args, int* ch, int* id, int* lun) {
    struct Key {
        const char* key;
        int* value;
    } const keys[] = {{"ch", ch}, {"id", id}, {"lun", lun}};
    for (const Key& k : keys) {
        const ArgState s = args.Read(k.key);
        if (s == ArgState::Bad) return false;
        if (s == ArgState::Ok) *k.value = static_cast<int>(args.Int(k.key));
    }
    return true;
}

// Only an Ok read writes *field, truncated to a byte from the reader's integer; Absent returns
// true with the field unchanged.
bool ReadYesNo(ArgReader& args, const char* key, uint8_t* field) {
    const ArgState s = args.Read(key);
    if (s == ArgState::Bad) return false;
    if (s == ArgState::Ok) *field = static_cast<uint8_t>(args.Int(key));
    return true;
}

namespace {

// Clamps the map's reported count to kCapacity, so a count larger than the entry array never lets
// a typed number index past it.
template <class Map>
uint32_t Entries(const Map& map) {
    return map.count.get() < Map::kCapacity ? map.count.get() : Map::kCapacity;
}

}  // namespace

// Rebuilds the map on every call; a library failure is returned through Result. Numbers count from
// 1, so number 3 selects entry[2], while 0, negatives or anything above Entries give the
// no-such-device result.
int FindRaidSet(CKivlibCLI& lib, int number, _RAID_MAP* map, const _RAID_MAP_ENTRY** entry) {
    uint32_t rc = lib.KivHelpBuildRaidSetMap(map);
    if (rc != 0) return Result(rc);
    if (number < 1 || static_cast<uint32_t>(number) > Entries(*map)) return Result(KIV_ERR_NO_SUCH_DEVICE);
    *entry = &map->entry[number - 1];
    return 0;
}

int FindVolumeSet(CKivlibCLI& lib, int number, _VOL_MAP* map, const _VOL_MAP_ENTRY** entry) {
    uint32_t rc = lib.KivHelpBuildVolumeSetMap(map);
    if (rc != 0) return Result(rc);
    if (number < 1 || static_cast<uint32_t>(number) > Entries(*map)) return Result(KIV_ERR_NO_SUCH_DEVICE);
    *entry = &map->entry[number - 1];
    return 0;
}

int FindDrive(CKivlibCLI& lib, int number, _DRV_MAP* map, const _DRV_MAP_ENTRY** entry) {
    uint32_t rc = lib.KivHelpBuildDeviceMap(map);
    if (rc != 0) return Result(rc);
    if (number < 1 || static_cast<uint32_t>(number) > Entries(*map)) return Result(KIV_ERR_NO_SUCH_DEVICE);
    *entry = &map->entry[number - 1];
    return 0;
}

int ResolveRaidSet(CKivlibCLI& lib, ArgReader& args, const char* key, _RAID_MAP* map,
                   const _RAID_MAP_ENTRY** entry) {
    // Any read other than Ok (absent or bad) returns 1 before the map is built, so map and *entry
    // stay untouched.
    if (args.Read(key) != ArgState::Ok) return 1;
    return FindRaidSet(lib, static_cast<int>(args.Int(key)), map, entry);
}

int ResolveVolumeSet(CKivlibCLI& lib, ArgReader& args, const char* key, _VOL_MAP* map,
                     const _VOL_MAP_ENTRY** entry) {
    if (args.Read(key) != ArgState::Ok) return 1;
    return FindVolumeSet(lib, static_cast<int>(args.Int(key)), map, entry);
}

int ResolveDrive(CKivlibCLI& lib, ArgReader& args, const char* key, _DRV_MAP* map, const _DRV_MAP_ENTRY** entry,
                 int* number) {
    // *number is stored before the lookup, so the caller has the typed number even when FindDrive
    // fails.
    if (args.Read(key) != ArgState::Ok) return 1;
    *number = static_cast<int>(args.Int(key));
    return FindDrive(lib, *number, map, entry);
}

int ResolveDriveList(const char* value, const _DRV_MAP& map, DrivePick pick, _DEVICE_LIST* list) {
    // The list is cleared first, so on every path it holds only drives added by this call.
    std::memset(list, 0, sizeof(*list));
    const unsigned count = Entries(map);
    if (strcasecmp(value, "all") == 0) {
        for (unsigned i = 0; i < count; ++i) {
            const _DRV_MAP_ENTRY& e = map.entry[i];
            const uint16_t st = e.drv.driveState.get();
            // A drive counts as free only with DS_FREE set and a raidSetIndex of 255; in "all"
            // mode non-matching drives are skipped silently, unlike the numbered path, where each
            // mismatch is an error.
            const bool take = pick == DrivePick::Free ? ((st & DS_FREE) && e.drv.raidSetIndex == 255)
                                                      : (st & DS_HOTSPARE) != 0;
            if (take && !list->Add(e.enclosure, e.slot)) return Result(KIV_ERR_PARAM);
        }
        return 0;
    }
    // The list reader needs the words again; a one-word vector carries it.
    std::vector<char> word(std::strlen(value) + 5);
    std::snprintf(word.data(), word.size(), "drv=%s", value);
    char* words[1] = {word.data()};
    static const ArgSpec kList{"drv", ArgKind::List, kArgNoMin, kArgNoMax, "Invalid Parameter"};
    ArgValue numbers;
    if (ReadArg(1, words, kList, &numbers) != ArgState::Ok) return 1;
    // Numbers are checked in list order and the first bad one ends the call; drives added before
    // it stay in *list.
    for (int n : numbers.list) {
        // A number outside the map names no drive at all.
        if (n < 1 || static_cast<unsigned>(n) > count) {
            ErrMsg("Drive %d Is Not Available", n);
            return 1;
        }
        const _DRV_MAP_ENTRY& e = map.entry[n - 1];
        const uint16_t st = e.drv.driveState.get();
        if (pick == DrivePick::HotSpare) {
            if (!(st & DS_HOTSPARE)) {
                ErrMsg("Drive %d Is Not A HotSpare Disk", n);
                return 1;
            }
        } else {
            // Free drives are tested in two steps, so a drive without DS_FREE and a drive whose
            // raidSetIndex is not 255 get different lines.
            if (!(st & DS_FREE)) {
                ErrMsg("Drive %d Is Not Available", n);
                return 1;
            }
            if (e.drv.raidSetIndex != 255) {
                ErrMsg("Drive %d Is Not Free", n);
                return 1;
            }
        }
        // A failed Add, when the list cannot take another drive, gives the parameter-error result
        // instead of a line.
        if (!list->Add(e.enclosure, e.slot)) return Result(KIV_ERR_PARAM);
    }
    return 0;
}

}  // namespace zv
