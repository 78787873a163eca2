// The views of the net, mail, snmp, ntp and fcc displays: pure functions
// from the records the handlers gathered to what each display shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/view.h"
#include "kivlib/net_records.h"
#include "kivlib/setup_records.h"

namespace zv {

// net info.
View DescribeNetInfo(const _NET_INFO& net);

// Notes after a value was stored otherwise than typed, shown only where a
// person reads them (NotesShown): a script reading text sees the same text
// as ever.
// A text longer than its field of `width` bytes, which keeps the first
// `width` characters: "Community Stored As: ABCDEFGHIJKLMNOP".
void NoteStoredText(const char* what, const std::string& typed, size_t width);
// An address typed otherwise than as the plain dotted-decimal form of what
// was stored (a part with a leading 0 reads as octal, 10.1 is 10.0.0.1):
// "Gateway IP Address Stored As: 192.168.8.1".
void NoteStoredAddress(const char* what, const std::string& typed);

// mail info: the layout with one level for all recipients, or (SAS
// controllers) the per-recipient one.
View DescribeMailInfo(const _MAIL_CONFIG& mail, bool perRecipient);

// snmp info: the full display on a controller with the management port,
// else only the community.
// pathStored: the controller's layout keeps the SNMP path (layout 0 only);
// elsewhere its byte in the record is a fill byte and the JSON path is null.
View DescribeSnmpInfo(const _SNMP_CONFIG& snmp, bool full, bool pathStored);

// ntp info.
View DescribeNtpInfo(const _NTP_CONFIG& ntp);

// fcc nameinfo.
View DescribeHostNames(const _FIBRE_HOST_WWNAME_LIST& list);

// fcc filterinfo: the volume's place, its filters and, per filter, the host
// name list read for it (filters after a failed read are not shown).
struct HostFilterDisplay {
    uint8_t port = 0;
    uint8_t scsiLun = 0;
    _FIBRE_VOL_HOST_FILTER_LIST filters{};
    std::vector<_FIBRE_HOST_WWNAME_LIST> names;   // one per filter shown
};
View DescribeHostFilters(const HostFilterDisplay& d);

}  // namespace zv
