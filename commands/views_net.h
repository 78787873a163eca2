// The views of the net, mail, snmp, ntp and fcc displays: pure functions
// from the records the handlers gathered to what each display shows.
#pragma once
#include <cstdint>
#include <vector>

#include "console/view.h"
#include "kivlib/net_records.h"
#include "kivlib/setup_records.h"

namespace zv {

// net info.
View DescribeNetInfo(const _NET_INFO& net);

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
