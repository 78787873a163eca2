// The fcc command set: the fibre-channel host name list and the host filter
// lists of the volume sets (help page in commands/help_net.cpp). Every
// malformed key ends the command before the controller is asked anything.
#include <cstdio>
#include <cstring>
#include <memory>

#include "commands/arg_readers.h"
#include "commands/cli_commands.h"
#include "commands/net_args.h"
#include "commands/raid_display.h"
#include "commands/views_net.h"
#include "console/document.h"
#include "kivlib/netcfg.h"

namespace zv {

namespace {

// The list position of a typed index counted from 1. An index of 0 goes to
// the library as the position before the first (255), which it refuses;
// one beyond what a position can hold is refused here.
bool ListPosition(int64_t idx, uint8_t* position) {
    if (idx > 256) return false;
    *position = static_cast<uint8_t>(idx == 0 ? 255 : idx - 1);
    return true;
}

// An eight-byte name or mask of 16 hexadecimal digits, first byte first;
// absent leaves zeros. False for a malformed one.
bool ReadName(const ArgReader& args, const char* key, uint8_t (&out)[8]) {
    return !args.Has(key) || ParseHexText(args.Text(key).c_str(), out, sizeof out);
}

}  // namespace

// The port and LUN address of volume set `vol` (from 1); 0, or the handler's
// result after its line (18 for a number outside the map).
int CKivlibCLI::FibreVolume(int64_t vol, FibreVolumePlace* place) {
    std::unique_ptr<_VOL_MAP> map(new _VOL_MAP());
    const _VOL_MAP_ENTRY* entry = nullptr;
    // The table keeps vol inside 32 bits; the map decides the rest.
    const int rc = FindVolumeSet(*this, static_cast<int>(vol), map.get(), &entry);
    if (rc != 0) return rc;
    const sGUI_VOLUMESET& v = entry->vol;
    // A volume on both channels (2) is handled as port 0.
    place->port = v.scsiChannel == 2 ? 0 : v.scsiChannel;
    place->scsiLun = v.scsiLun;
    place->lunAddress = static_cast<uint8_t>(v.scsiId * 8 + v.scsiLun);
    return 0;
}

int CKivlibCLI::Exe_Fibre_Info_HostName(int, char**) {
    _FIBRE_HOST_WWNAME_LIST list;
    const uint32_t rc = KivGetFibreHostNameList(&list);
    if (rc != KIV_OK) return Result(rc);
    Emit(DescribeHostNames(list));
    return Result(rc);
}

int CKivlibCLI::Exe_Fibre_Add_HostName(int count, char** words) {
    ArgReader args(count, words, kFccNameAddArgs);
    _FIBRE_HOST_WWNAME host;
    std::memset(&host, 0, sizeof host);
    if (args.Read("wwn") == ArgState::Bad || args.Read("nickname") == ArgState::Bad) return 1;
    if (args.Has("wwn")) {
        if (!ParseHexText(args.Text("wwn").c_str(), host.worldWideName, 8)) return Fail("Invalid Parameter.");
    } else {
        // p: the eight name bytes and the flag byte after them p + 16,
        // nickname "n<p>" over spaces.
        if (PeekArg(count, words, AnyInteger("p"), nullptr) != ArgState::Ok)
            return Fail("Missing P Number.");
        if (args.Read("p") != ArgState::Ok) return 1;
        const int64_t p = args.Int("p");
        std::memset(host.worldWideName, static_cast<int>(p + 16), 8);
        host.flags = static_cast<uint8_t>(p + 16);
        std::memset(host.nickname, ' ', sizeof host.nickname);
        char text[16];
        const int n = std::snprintf(text, sizeof text, "n%d", static_cast<int>(p));
        std::memcpy(host.nickname, text, static_cast<size_t>(n) + 1);
    }
    if (args.Has("nickname")) {
        std::memset(host.nickname, 0, sizeof host.nickname);
        const std::string& nick = args.Text("nickname");
        std::memcpy(host.nickname, nick.data(), nick.size());
    }
    return Result(KivAddFibreHostName(&host));
}

int CKivlibCLI::Exe_Fibre_Del_HostName(int count, char** words) {
    ArgReader args(count, words, kFccNameDelArgs);
    if (!args.ReadAll()) return 1;
    const int64_t idx = args.Int("idx");
    if (idx < 0) return Fail("idx cannot < 0.");
    uint8_t position = 0;
    if (!ListPosition(idx, &position)) return Fail("Invalid Parameter.");
    return Result(KivDelFibreHostName(position));
}

int CKivlibCLI::Exe_Fibre_Info_Filter(int count, char** words) {
    ArgReader args(count, words, kFccFilterInfoArgs);
    if (!args.ReadAll()) return 1;
    FibreVolumePlace place;
    const int found = FibreVolume(args.Int("vol"), &place);
    if (found != 0) return found;
    HostFilterDisplay d;
    d.port = place.port;
    d.scsiLun = place.scsiLun;
    uint32_t rc = KivGetFibreHostFilterList(place.port, place.lunAddress, &d.filters);
    if (rc != KIV_OK) return Result(rc);
    // The host names are read again for every filter; a failed read ends
    // the rows, and its result is the command's.
    for (unsigned i = 0; i < d.filters.count && i < kFibreFiltersPerVolume; ++i) {
        _FIBRE_HOST_WWNAME_LIST names;
        rc = KivGetFibreHostNameList(&names);
        if (rc != KIV_OK) break;
        d.names.push_back(names);
    }
    Emit(DescribeHostFilters(d));
    return Result(rc);
}

int CKivlibCLI::Exe_Fibre_Add_Filter(int count, char** words) {
    ArgReader args(count, words, kFccFilterAddArgs);
    if (!args.ReadAll()) return 1;
    _FIBRE_VOL_HOST_FILTER filter;
    std::memset(&filter, 0, sizeof filter);
    if (!ReadName(args, "wwn", filter.worldWideName) || !ReadName(args, "mask", filter.mask))
        return Fail("Invalid Parameter.");
    filter.type = static_cast<uint8_t>(args.Int("type"));
    filter.mode = static_cast<uint8_t>(args.Int("mode"));
    FibreVolumePlace place;
    const int found = FibreVolume(args.Int("vol"), &place);
    if (found != 0) return found;
    return Result(KivAddFibreHostFilter(place.port, place.lunAddress, &filter));
}

int CKivlibCLI::Exe_Fibre_Del_Filter(int count, char** words) {
    ArgReader args(count, words, kFccFilterDelArgs);
    if (!args.ReadAll()) return 1;
    const int64_t idx = args.Int("idx");
    if (idx < 0) return Fail("Index# Can Not < 0.");
    uint8_t position = 0;
    if (!ListPosition(idx, &position)) return Fail("Invalid Parameter.");
    FibreVolumePlace place;
    const int found = FibreVolume(args.Int("vol"), &place);
    if (found != 0) return found;
    return Result(KivDelFibreHostFilter(place.port, place.lunAddress, position));
}

}  // namespace zv
