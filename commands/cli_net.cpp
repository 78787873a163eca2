// The net command set: the management port's DHCP, addresses, ports and
// hardware address (the router refuses the whole set on a controller
// without the port; help pages in commands/help_net.cpp).
#include <cstring>
#include <string>

#include "commands/cli_commands.h"
#include "commands/net_args.h"
#include "commands/raid_display.h"
#include "commands/views_net.h"
#include "console/document.h"
#include "kivlib/netcfg.h"

namespace zv {

// Reads p as a whole number and narrows it to one byte for the DHCP flag. The second argument is
// the address in the cached system info, formatted as dotted text, so the command sends whatever
// address that cache holds.
int CKivlibCLI::Exe_Net_SetDHCP_Cmd(int count, char** words) {
    ArgReader args(count, words, kPByteArgs);
    if (!args.ReadAll()) return 1;
    // The address the port uses now becomes its static one when DHCP goes
    // off.
    const std::string current = FormatIpv4(CachedSysInfo().ipAddress);
    return Result(KivSetDhcpIp(static_cast<uint8_t>(args.Int("p")), current.c_str()));
}

// Reads the port's current settings before the arguments, so a failed read is reported even when p
// is wrong. Only the dhcp flag from that read is used.
int CKivlibCLI::Exe_Net_SetIP_Cmd(int count, char** words) {
    _NET_INFO net;
    std::memset(&net, 0, sizeof net);
    const uint32_t rc = KivGetOnBoardNetInfo(&net);
    if (rc != KIV_OK) return Result(rc);
    ArgReader args(count, words, kPTextArgs);
    if (!args.ReadAll()) return 1;
    // The DHCP setting stays as it is.
    const uint32_t result = KivSetDhcpIp(net.dhcp, args.Text("p").c_str());
    if (result == KIV_OK) NoteStoredAddress("Local IP Address", args.Text("p"));
    return Result(result);
}

// Shared body of the gateway and netmask commands. set is the library setter called with the text
// of p, and what is the label NoteStoredAddress records; NoteStoredAddress runs only when the
// setter returns KIV_OK.
int CKivlibCLI::SetAddress(int count, char** words, uint32_t (CKivlibCLI::*set)(const char*), const char* what) {
    ArgReader args(count, words, kPTextArgs);
    if (!args.ReadAll()) return 1;
    const uint32_t result = (this->*set)(args.Text("p").c_str());
    if (result == KIV_OK) NoteStoredAddress(what, args.Text("p"));
    return Result(result);
}

int CKivlibCLI::Exe_Net_SetGateWay_Cmd(int count, char** words) {
    return SetAddress(count, words, &CKivlibCLI::KivSetGatewayIp, "Gateway IP Address");
}

int CKivlibCLI::Exe_Net_SetNetMask_Cmd(int count, char** words) {
    return SetAddress(count, words, &CKivlibCLI::KivSetEthernetMask, "Subnet Mask");
}

int CKivlibCLI::Exe_Net_SetMAC_Cmd(int count, char** words) {
    ArgReader args(count, words, kPTextArgs);
    if (!args.ReadAll()) return 1;
    uint8_t mac[kMacAddressBytes];
    // ParseHexText fills the kMacAddressBytes-byte buffer from the text of p; when it fails, the
    // message is returned without calling the library.
    if (!ParseHexText(args.Text("p").c_str(), mac, sizeof mac)) return Fail("Invalid MAC Address.");
    return Result(KivSetMacAddr(mac));
}

int CKivlibCLI::Exe_Net_Info_Cmd(int, char**) {
    // The port check is repeated here, so this handler refuses on its own and not only through
    // CmdRouter's category check.
    if (CachedSysInfo().hasEthernet == 0) return Fail("This Controller Has No Onboard NIC.");
    _NET_INFO net;
    std::memset(&net, 0, sizeof net);
    const uint32_t rc = KivGetOnBoardNetInfo(&net);
    if (rc != KIV_OK) return Result(rc);
    Emit(DescribeNetInfo(net));
    return Result(KIV_OK);
}

// Shared body of the three port commands: p is narrowed to 16 bits and handed to the given setter,
// and the setter's return code goes through Result.
int CKivlibCLI::SetPort(int count, char** words, uint32_t (CKivlibCLI::*set)(uint16_t)) {
    ArgReader args(count, words, kNetPortArgs);
    if (!args.ReadAll()) return 1;
    return Result((this->*set)(static_cast<uint16_t>(args.Int("p"))));
}

int CKivlibCLI::Exe_Net_SetHTTPPort_Cmd(int count, char** words) {
    return SetPort(count, words, &CKivlibCLI::KivSetHTTPPort);
}

int CKivlibCLI::Exe_Net_SetTelnetPort_Cmd(int count, char** words) {
    return SetPort(count, words, &CKivlibCLI::KivSetTelnetPort);
}

int CKivlibCLI::Exe_Net_SetSMTPPort_Cmd(int count, char** words) {
    return SetPort(count, words, &CKivlibCLI::KivSetSMTPPort);
}

}  // namespace zv
