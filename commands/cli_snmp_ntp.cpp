// The snmp and ntp command sets: trap destinations, the SNMP community and
// system texts, the trap level and path; the time servers, time zone and
// daylight saving. The router refuses ntp on a controller without the
// management port but not snmp, whose writers that need the port answer 72
// themselves. (Help pages in commands/help_net.cpp.)
#include <cstring>
#include <string>
#include <strings.h>

#include "commands/cli_commands.h"
#include "commands/net_args.h"
#include "commands/raid_display.h"
#include "commands/views_net.h"
#include "console/document.h"

namespace zv {

int CKivlibCLI::SetSnmpTrapIp(int count, char** words, uint32_t index) {
    ArgReader args(count, words, kPTextArgs);
    if (!args.ReadAll()) return 1;
    const uint32_t result = KivSetSnmpTrapIp(index, args.Text("p").c_str());
    if (result == KIV_OK) {
        const std::string what = "SNMP Trap IP Address #" + std::to_string(index + 1);
        NoteStoredAddress(what.c_str(), args.Text("p"));
    }
    return Result(result);
}

int CKivlibCLI::SetSnmpTrapPort(int count, char** words, uint32_t index) {
    ArgReader args(count, words, kSnmpPortArgs);
    if (!args.ReadAll()) return 1;
    return Result(KivSetSnmpTrapPort(index, static_cast<uint16_t>(args.Int("p"))));
}

int CKivlibCLI::SetSnmpText(int count, char** words, uint32_t (CKivlibCLI::*set)(const char*), size_t width,
                            const char* what) {
    ArgReader args(count, words, kPTextArgs);
    if (!args.ReadAll()) return 1;
    // At most 32 characters go to the library, which keeps what its field
    // holds; NULL (any case) clears the field. A longer text is cut, as
    // scripts rely on; a person is told what was kept.
    char text[kSnmpTextBytes + 1] = {0};
    const std::string& v = args.Text("p");
    const size_t n = v.size() < sizeof text - 1 ? v.size() : sizeof text - 1;
    const bool clear = strcasecmp(v.c_str(), "NULL") == 0;
    if (!clear) std::memcpy(text, v.data(), n);
    const uint32_t result = (this->*set)(text);
    if (result == KIV_OK && !clear) NoteStoredText(what, v, width);
    return Result(result);
}

int CKivlibCLI::Exe_Snmp_Set_IpAddr1_Cmd(int c, char** w) { return SetSnmpTrapIp(c, w, 0); }
int CKivlibCLI::Exe_Snmp_Set_IpAddr2_Cmd(int c, char** w) { return SetSnmpTrapIp(c, w, 1); }
int CKivlibCLI::Exe_Snmp_Set_IpAddr3_Cmd(int c, char** w) { return SetSnmpTrapIp(c, w, 2); }
int CKivlibCLI::Exe_Snmp_Set_Port1_Cmd(int c, char** w) { return SetSnmpTrapPort(c, w, 0); }
int CKivlibCLI::Exe_Snmp_Set_Port2_Cmd(int c, char** w) { return SetSnmpTrapPort(c, w, 1); }
int CKivlibCLI::Exe_Snmp_Set_Port3_Cmd(int c, char** w) { return SetSnmpTrapPort(c, w, 2); }
int CKivlibCLI::Exe_Snmp_Set_Community_Cmd(int c, char** w) {
    return SetSnmpText(c, w, &CKivlibCLI::KivSetSnmpCommunity, kSnmpCommunityBytes, "Community");
}
int CKivlibCLI::Exe_Snmp_Set_Name_Cmd(int c, char** w) {
    return SetSnmpText(c, w, &CKivlibCLI::KivSetSnmpName, kSnmpTextBytes, "Name");
}
int CKivlibCLI::Exe_Snmp_Set_Contact_Cmd(int c, char** w) {
    return SetSnmpText(c, w, &CKivlibCLI::KivSetSnmpContact, kSnmpTextBytes, "Contact");
}
int CKivlibCLI::Exe_Snmp_Set_Location_Cmd(int c, char** w) {
    return SetSnmpText(c, w, &CKivlibCLI::KivSetSnmpLocation, kSnmpTextBytes, "Location");
}

int CKivlibCLI::Exe_Snmp_Set_EvtLevel_Cmd(int count, char** words) {
    ArgReader args(count, words, kSnmpLevelArgs);
    if (!args.ReadAll()) return 1;
    return Result(KivSetSnmpEvtLevel(static_cast<uint32_t>(args.Int("p"))));
}

int CKivlibCLI::Exe_Snmp_Set_Path_Cmd(int count, char** words) {
    ArgReader args(count, words, kSnmpPathArgs);
    if (!args.ReadAll()) return 1;
    return Result(KivSetSnmpPath(static_cast<uint8_t>(args.Int("p"))));
}

int CKivlibCLI::Exe_SNMP_Info_Cmd(int, char**) {
    _SNMP_CONFIG snmp;
    std::memset(&snmp, 0, sizeof snmp);
    const uint32_t rc = KivGetSnmpInfo(&snmp);
    if (rc != KIV_OK) return Result(rc);
    // Only layout 0 keeps the path; elsewhere the record holds a fill byte.
    CFieldInfo place;
    const bool pathStored = gettablefieldinfo(TableNumber(), FLD_SNMP_PATH, &place) && place.Exists();
    Emit(DescribeSnmpInfo(snmp, CachedSysInfo().hasEthernet != 0, pathStored));
    return Result(KIV_OK);
}

int CKivlibCLI::SetNtpIp(int count, char** words, uint32_t index) {
    ArgReader args(count, words, kPTextArgs);
    if (!args.ReadAll()) return 1;
    const uint32_t result = KivSetNtpIp(index, args.Text("p").c_str());
    if (result == KIV_OK) {
        const std::string what = "NTP Server IP Address #" + std::to_string(index + 1);
        NoteStoredAddress(what.c_str(), args.Text("p"));
    }
    return Result(result);
}

int CKivlibCLI::Exe_Ntp_Set_IpAddr1_Cmd(int c, char** w) { return SetNtpIp(c, w, 0); }
int CKivlibCLI::Exe_Ntp_Set_IpAddr2_Cmd(int c, char** w) { return SetNtpIp(c, w, 1); }

int CKivlibCLI::Exe_Ntp_Set_Timezone_Cmd(int count, char** words) {
    ArgReader args(count, words, kNtpZoneArgs);
    if (!args.ReadAll()) return 1;
    return Result(KivSetTimeZone(static_cast<uint8_t>(args.Int("p"))));
}

int CKivlibCLI::Exe_Ntp_Set_DayLightSaving_Cmd(int count, char** words) {
    ArgReader args(count, words, kNtpDaylightArgs);
    if (!args.ReadAll()) return 1;
    return Result(KivSetDayLightSaving(static_cast<uint8_t>(args.Int("p"))));
}

int CKivlibCLI::Exe_NTP_Info_Cmd(int, char**) {
    _NTP_CONFIG ntp;
    std::memset(&ntp, 0, sizeof ntp);
    const uint32_t rc = KivGetNtpInfo(&ntp);
    if (rc != KIV_OK) return Result(rc);
    // The router keeps this set from controllers without the port.
    if (CachedSysInfo().hasEthernet != 0) Emit(DescribeNtpInfo(ntp));
    return Result(KIV_OK);
}

}  // namespace zv
