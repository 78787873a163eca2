// Views of the management port, mail, SNMP, NTP and fibre-channel host
// displays. Texts that came from setup fields are printed from a buffer one
// byte longer than the field, so a full-width text shows whole and never
// runs into the next field.
#include <algorithm>
#include <cstring>
#include <string>

#include "commands/views_net.h"
#include "console/document.h"
#include "console/output.h"
#include "kivlib/decode_setup.h"
#include "kivlib/netcfg.h"
#include "util/le.h"

namespace zv {

namespace {

// Built as strings without a newline, which is appended where each rule is used.
const std::string kRule75(75, '=');
const std::string kRule77(77, '=');

// N comes from the array type, so the width read always follows the field's declared size.
template <size_t N>
Value Stored(const uint8_t (&text)[N]) {
    return Value::Firmware(FwText<N>(text).c_str());
}

// A setting shown as a text: {"text", "value"} in JSON.
void Setting(View& v, const char* format, const char* key, const std::string& text, unsigned value) {
    // The group holds the shown text and, in JSON, the raw number it was decoded from.
    View& g = v.Group(key);
    g.Line(format, {F("text", text)});
    g.Json({J("value", value)});
}

}  // namespace

// ---- net info -------------------------------------------------------------------------

View DescribeNetInfo(const _NET_INFO& n) {
    View v;
    v.Text("The EtherNet Information\n").Text(kRule75 + "\n");
    View& g = v.Group("network");
    // The DHCP text comes from the kDisabledEnabled table, and the raw byte is kept as value.
    Setting(g, "DHCP                                       : %s\n", "dhcp", settingtexts::kDisabledEnabled.Of(n.dhcp),
            n.dhcp);
    g.Line("Local IP Address(Used If DHCP Disabled)    : %s\n", {F("local_ip", FormatIpv4(n.localIp))});
    g.Line("Gateway IP Address(Used If DHCP Disabled)  : %s\n", {F("gateway_ip", FormatIpv4(n.gatewayIp))});
    g.Line("Subnet Mask(Used If DHCP Disabled)         : %s\n", {F("subnet_mask", FormatIpv4(n.subnetMask))});
    // The multi-byte port fields are read through get(), as the other multi-byte fields in these
    // views are.
    g.Line("HTTP Port Number(7168..8191 Is Reserved)   : %d\n", {F("http_port", n.httpPort.get())});
    g.Line("Telnet Port Number(7168..8191 Is Reserved) : %d\n", {F("telnet_port", n.telnetPort.get())});
    g.Line("SMTP Port Number(7168..8191 Is Reserved)   : %d\n", {F("smtp_port", n.smtpPort.get())});
    g.Line("Current IP Address                         : %s\n", {F("current_ip", FormatIpv4(n.currentIp))});
    g.Line("EtherNet MAC Address                       : %s\n", {F("mac_address", FormatMac(n.macAddress))});
    v.Text(kRule75 + "\n");
    return v;
}

// ---- mail info --------------------------------------------------------------------------

namespace {

// The format strings are indexed by recipient, so each table must have kMailRecipients entries.
const char* const kMailToNameLines[kMailRecipients] = {
    "  MailTo Name1              : %s\n", "  MailTo Name2              : %s\n",
    "  MailTo Name3              : %s\n", "  MailTo Name4              : %s\n"};
const char* const kMailToAddressLines[kMailRecipients] = {
    "  MailTo Address1           : %s\n", "  MailTo Address2           : %s\n",
    "  MailTo Address3           : %s\n", "  MailTo Address4           : %s\n"};
const char* const kMailToHeads[kMailRecipients] = {"  MailTo1\n", "  MailTo2\n", "  MailTo3\n", "  MailTo4\n"};

}  // namespace

View DescribeMailInfo(const _MAIL_CONFIG& m, bool perRecipient) {
    View v;
    v.Text("Alert By Mail Configuration\n").Text(kRule77 + "\n");
    View& g = v.Group("mail");
    g.Text("[SMTP Server Configuration]\n");
    g.Line("  SMTP Server IP Address    : %-20s\n", {F("smtp_server_ip", FormatIpv4(m.smtpServerIp))});
    g.Text("[Mail Address Configurations]\n");
    // In this layout, a single notification level and no-event flag are shown, both taken from
    // slot 0. The per-recipient layout reads slot r of the same arrays for each recipient.
    if (!perRecipient) {
        View& sender = g.Group("sender");
        sender.Line("  Sender Name               : %s\n", {F("name", Stored(m.sender.name))});
        sender.Line("  Mail Address              : %s\n", {F("address", Stored(m.sender.addr))});
        g.Line("  Account                   : %s\n", {F("account", Stored(m.account))});
        ViewList& to = g.List("recipients");
        for (uint32_t r = 0; r < kMailRecipients; ++r) {
            View& row = to.Row();
            row.Json({J("number", r + 1)});
            row.Line(kMailToNameLines[r], {F("name", Stored(m.mailTo[r].name))});
            row.Line(kMailToAddressLines[r], {F("address", Stored(m.mailTo[r].addr))});
        }
        g.Text("[Event Notification Configurations]\n");
        Setting(g, "  Event Notification Level  : %s\n", "event_notification_level",
                nettexts::kMailLevel.Of(m.evtLevel[0].get()), m.evtLevel[0].get());
        // Any nonzero value counts as YES; JSON gets a boolean.
        const bool notify = m.noEvtFor24h[0].get() != 0;
        g.Line("  Notification For No Event : %s\n",
               {F("notification_for_no_event", Value::Bool(notify), notify ? "YES" : "NO")});
    } else {
        // The same sender object as the other layout.
        g.Group("sender").Line("  Sender                    : \"%s\"<%s>\n",
                               {F("name", Stored(m.sender.name)), F("address", Stored(m.sender.addr))});
        g.Line("  Account                   : %s\n", {F("account", Stored(m.account))});
        g.Text("[Event Notification Configurations]\n");
        ViewList& to = g.List("recipients");
        for (uint32_t r = 0; r < kMailRecipients; ++r) {
            View& row = to.Row();
            row.Json({J("number", r + 1)});
            row.Text(kMailToHeads[r]);
            row.Line("    Recipient               : \"%s\"<%s>\n",
                     {F("name", Stored(m.mailTo[r].name)), F("address", Stored(m.mailTo[r].addr))});
            // Each recipient gets its own level and no-event setting, with both raw values in
            // JSON.
            Setting(row, "    Notification Level      : %s\n", "event_notification_level",
                    nettexts::kMailLevel.Of(m.evtLevel[r].get()), m.evtLevel[r].get());
            Setting(row, "    For No Event Within 24H : %s\n", "notification_for_no_event",
                    nettexts::kMailNoEvent.Of(m.noEvtFor24h[r].get()), m.noEvtFor24h[r].get());
        }
    }
    v.Text(kRule77 + "\n");
    return v;
}

// ---- snmp info and ntp info ------------------------------------------------------------------

View DescribeSnmpInfo(const _SNMP_CONFIG& s, bool full, bool pathStored) {
    View v;
    v.Text("The SNMP Information\n").Text(kRule75 + "\n");
    View& g = v.Group("snmp");
    // Without full, only the community is shown; traps, system fields and notification are left
    // out.
    if (full) {
        g.Text("[SNMP Trap Configurations]\n");
        ViewList& traps = g.List("traps");
        for (uint32_t i = 0; i < kSnmpTraps; ++i)
            traps.Row().Line("  SNMP Trap IP Address #%d : %-20s   port: %d\n",
                             {F("number", i + 1), F("ip", FormatIpv4(s.trapIp[i])), F("port", s.trapPort[i].get())});
    }
    g.Text("[SNMP System Configurations]\n");
    g.Line("  Community               : %s\n", {F("community", Stored(s.community))});
    if (full) {
        g.Line("  sysContact.0            : %s\n", {F("contact", Stored(s.contact))});
        g.Line("  sysName.0               : %s\n", {F("name", Stored(s.name))});
        g.Line("  sysLocation.0           : %s\n", {F("location", Stored(s.location))});
        g.Text("[SNMP Trap Notification Configurations]\n");
        Setting(g, "  Event Notification      : %s\n", "event_notification",
                nettexts::kSnmpTrapLevel.Of(s.evtLevel.get()), s.evtLevel.get());
        // Inband holds only when path equals kSnmpPathPciInband, and the text's note about
        // Ethernet SNMP flips with it. JSON carries the raw path only when pathStored is set, and
        // null otherwise.
        const bool inband = s.path == kSnmpPathPciInband;
        g.Line(inband ? "  SNMP Through PCI Inband : %s (Ethernet SNMP Is Disabled)\n"
                      : "  SNMP Through PCI Inband : %s (Ethernet SNMP Is Enabled)\n",
               {F("through_pci_inband", Value::Bool(inband), inband ? "YES" : "NO"), J("path", pathStored ? Value(s.path) : Value::Null())});
    }
    v.Text(kRule75 + "\n");
    return v;
}

View DescribeNtpInfo(const _NTP_CONFIG& n) {
    View v;
    v.Text("The NTP Information\n").Text(kRule75 + "\n");
    View& g = v.Group("ntp");
    g.Text("[NTP Server Configurations]\n");
    ViewList& servers = g.List("servers");
    // Every one of the kNtpServers slots gets a row, whatever address it holds.
    for (uint32_t i = 0; i < kNtpServers; ++i)
        servers.Row().Line("  NTP Server IP Address #%d  : %-20s\n",
                           {F("number", i + 1), F("ip", FormatIpv4(n.ntpServerIp[i]))});
    g.Text("[Time Zone Configurations]\n");
    // The time zone text comes from kTimeZone, and the raw value is kept in JSON.
    Setting(g, "  Time Zone                 : %s\n", "time_zone", nettexts::kTimeZone.Of(n.timeZone), n.timeZone);
    Setting(g, "  Automatic Daylight Saving : %s\n", "automatic_daylight_saving",
            settingtexts::kEnabledDisabled.Of(n.dayLightSaving), n.dayLightSaving);
    v.Text(kRule75 + "\n");
    return v;
}

// ---- fcc ------------------------------------------------------------------------------------

View DescribeHostNames(const _FIBRE_HOST_WWNAME_LIST& list) {
    View v;
    v.Text("Fibre Channel Host Name List\n").Text("#    Host WWN            Nick Name\n").Text(kRule75 + "\n");
    ViewList& rows = v.List("host_names");
    // The count from the list is clamped to kFibreMaxHostNames, so entries beyond that are never
    // read.
    const unsigned count = std::min<unsigned>(list.count, kFibreMaxHostNames);
    for (unsigned i = 0; i < count; ++i) {
        const _FIBRE_HOST_WWNAME& e = list.entry[i];
        // The WWN is shown as 8 bytes in hex. The flags appear in JSON only.
        rows.Row().Line("%-5d%-20s%-20s\n", {F("number", i + 1), F("wwn", FormatHex(e.worldWideName, 8)),
                                             F("nickname", Stored(e.nickname)), J("flags", e.flags)});
    }
    v.Text(kRule75 + "\n");
    return v;
}

namespace {
// The nickname of the host whose name the filter carries; 23 blanks (null
// in JSON) when the list has none.
Field Nickname(const _FIBRE_HOST_WWNAME_LIST& names, const _FIBRE_VOL_HOST_FILTER& f) {
    // The count is clamped the same way as the list view. All 8 WWN bytes are compared, and the
    // first match wins. With no match, the text gets blanks as wide as the nickname field.
    const unsigned count = std::min<unsigned>(names.count, kFibreMaxHostNames);
    for (unsigned i = 0; i < count; ++i)
        if (std::memcmp(names.entry[i].worldWideName, f.worldWideName, 8) == 0)
            return F("nickname", Stored(names.entry[i].nickname));
    return F("nickname", Value::Null(), std::string(sizeof names.entry[0].nickname, ' '));
}
}  // namespace

View DescribeHostFilters(const HostFilterDisplay& d) {
    View v;
    // The LUN is split into two text-only parts, lun/8 and lun%8; for example, LUN 13 shows as
    // N1.5.
    v.Line("Fibre Channel Volume Set Host Filters (Ch%d/LUN:%d,N%d.%d)\n",
           {F("port", d.port), F("lun", d.scsiLun), T(d.scsiLun / 8), T(d.scsiLun % 8)});
    v.Json({J("volume_index", d.filters.volume)});
    v.Text("#   Type     Mode  Range Mask        Host WWN          Nick Name\n").Text(kRule75 + "\n");
    ViewList& rows = v.List("host_filters");
    // Rows stop at the smallest of the filter count, kFibreFiltersPerVolume and names.size(),
    // since d.names[i] is searched for filter i. For example, 5 filters with 3 name lists give 3
    // rows.
    const size_t count = std::min<size_t>(std::min<size_t>(d.filters.count, kFibreFiltersPerVolume), d.names.size());
    for (size_t i = 0; i < count; ++i) {
        const _FIBRE_VOL_HOST_FILTER& f = d.filters.entry[i];
        rows.Row().Line("%-4d%-9s%-6s%-18s%-18s%-24s\n",
                        {F("number", i + 1), F("type", f.type == 0 ? "Include" : "Exclude"),
                         F("mode", f.mode == 0 ? "R/W" : "RO"), F("mask", FormatHex(f.mask, 8)),
                         F("wwn", FormatHex(f.worldWideName, 8)), Nickname(d.names[i], f)});
    }
    v.Text(kRule75 + "\n");
    return v;
}

void NoteStoredText(const char* what, const std::string& typed, size_t width) {
    // Nothing is printed when the text fits or notes are hidden. Otherwise the first width
    // characters are shown; width 4 and "abcdef" print "abcd".
    if (typed.size() <= width || !NotesShown()) return;
    Msg("%s Stored As: %s", what, typed.substr(0, width).c_str());
}

void NoteStoredAddress(const char* what, const std::string& typed) {
    uint8_t ip[4];
    // Text that does not parse prints nothing. A parsed address is reformatted, and it is reported
    // only when that form differs from what was typed.
    if (!NotesShown() || !ParseIpv4Text(typed.c_str(), ip)) return;
    const std::string stored = FormatIpv4(ip);
    if (stored != typed) Msg("%s Stored As: %s", what, stored.c_str());
}

}  // namespace zv
