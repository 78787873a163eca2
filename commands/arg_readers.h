// Readers shared by the handlers of the RAID controller command set: the
// presentation address (ch/id/lun), yes/no keys, and the resolution of the
// RAID-set, volume-set and drive numbers a user types.
#pragma once
#include <cstdint>

#include "commands/cli_commands.h"
#include "console/argtable.h"

namespace zv {

// Reads ch=, id= and lun= (in that order) over the values given; an absent
// key keeps its value. False after the refusal line of the first bad key.
bool ReadChIdLun(ArgReader& args, int* ch, int* id, int* lun);

// A yes/no key ("Y"/"N", any case) into a byte: 1 or 0; absent keeps it.
// False after the key's refusal line.
bool ReadYesNo(ArgReader& args, const char* key, uint8_t* field);

// Map positions typed by the user, counted from 1. Each builds a fresh map
// and returns 0 with the entry, or the handler's result after its line: the
// map's failure as a result line, and 18 ("No Such Device.") for a number
// outside the map.
int FindRaidSet(CKivlibCLI& lib, int number, _RAID_MAP* map, const _RAID_MAP_ENTRY** entry);
int FindVolumeSet(CKivlibCLI& lib, int number, _VOL_MAP* map, const _VOL_MAP_ENTRY** entry);
int FindDrive(CKivlibCLI& lib, int number, _DRV_MAP* map, const _DRV_MAP_ENTRY** entry);

// Reads the position key of the table (its refusal when missing or bad),
// then finds it as above; *number receives the number as typed.
int ResolveRaidSet(CKivlibCLI& lib, ArgReader& args, const char* key, _RAID_MAP* map,
                   const _RAID_MAP_ENTRY** entry);
int ResolveVolumeSet(CKivlibCLI& lib, ArgReader& args, const char* key, _VOL_MAP* map,
                     const _VOL_MAP_ENTRY** entry);
int ResolveDrive(CKivlibCLI& lib, ArgReader& args, const char* key, _DRV_MAP* map, const _DRV_MAP_ENTRY** entry,
                 int* number);

// A drv= list ("all" or numbers such as "1~3,5") turned into a device list
// from the drive map: free drives, or hot spares. Returns 0, or the
// handler's result after its error line.
enum class DrivePick { Free, HotSpare };
int ResolveDriveList(const char* value, const _DRV_MAP& map, DrivePick pick, _DEVICE_LIST* list);

}  // namespace zv
