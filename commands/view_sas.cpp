// Views of the SAS adapter command set.
#include <cstdio>
#include <string>

#include "commands/views_debug.h"
#include "commands/views_sas.h"
#include "commands/views_smart.h"
#include "util/le.h"

namespace zv {

namespace {

// The four rules differ only in width, and each view opens and closes with the same one so that
// its header and footer match: 43 for the adapter summary, 53 for hardware monitoring, 63 for
// expander detail and 79 for the tables.
const char kRule43[] = "===========================================\n";
const char kRule53[] = "=====================================================\n";
const char kRule63[] = "===============================================================\n";
const char kRule79[] = "===============================================================================\n";

const char* Supported(bool b) { return b ? "Supported" : "Not Supported"; }
const char* Enabled(bool b) { return b ? "Enabled" : "Disabled"; }

// Takes each block as half a kilobyte and divides by 1024 twice, so 2,097,152 blocks give
// 1,048,576 K, then 1024 M, then 1.0 GB.
double CapacityGb(uint64_t blocks) { return static_cast<double>(blocks) * 0.5 / 1024 / 1024; }

// Prints eight bytes as dash-separated hex pairs, in stored order when msbFirst is true and
// reversed otherwise; bytes 01 through 08 read with msbFirst false print as
// 08-07-06-05-04-03-02-01. The result is 23 characters, which fits the 32-byte buffer.
std::string SasAddressText(const uint8_t* a, bool msbFirst) {
    char b[32];
    uint8_t x[8];
    for (int i = 0; i < 8; ++i) x[i] = msbFirst ? a[i] : a[7 - i];
    std::snprintf(b, sizeof b, "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", x[0], x[1], x[2], x[3], x[4], x[5], x[6],
                  x[7]);
    return b;
}

// A fixed-width firmware text of a record field.
template <size_t N>
Value Fw(const uint8_t (&field)[N]) {
    // Hands the whole N-byte array to FwText and wraps its text as a firmware value, so callers
    // pass record fields directly without their own length handling.
    return Value::Firmware(FwText<N>(field).c_str());
}

// Texts of a fixed field up to its first NUL, as a C string.
template <size_t N>
bool Empty(const uint8_t (&field)[N]) {
    // Only the first byte is tested, so a field whose first byte is non-zero counts as filled
    // whatever the bytes after it hold.
    return field[0] == 0;
}

// Codes 1 to 3 are the only named rates; 0 and every other value print as Unknown.
const char* LinkRateText(uint32_t code) {
    switch (code) {
        case 1: return "1.5Gb/s";
        case 2: return "3.0Gb/s";
        case 3: return "6.0Gb/s";
        default: return "Unknown";
    }
}

}  // namespace

// Eight entries cover every index from 0 to 7; index 0 prints Auto, 1 to 3 name a rate, and 4 to 7
// print Unknown.
View DescribeSasSysInfo(const _Adapter_Info& info, const _Adapter_Config& config) {
    static const char* const kRates[] = {"Auto", "1.5G", "3.0G", "6.0G", "Unknown", "Unknown", "Unknown", "Unknown"};
    // The flags word is read once, and every option line below tests its own bit of this copy.
    const uint32_t flags = config.flags.get();
    View v;
    v.Text("The HBA Information\n").Text(kRule43);
    View& h = v.Group("adapter");
    h.Line("Vendor ID                   : %x\n", {F("vendor_id", info.vendorId.get())});
    h.Line("Device ID                   : %x\n", {F("device_id", info.deviceId.get())});
    h.Line("Chip Revision               : %x\n", {F("chip_revision", info.chipRevision)});
    h.Line("# Of Port                   : %d\n", {F("ports", info.portCount)});
    // Support is inferred from a non-zero maximum count, and the same count is printed on its own
    // line further down.
    h.Line("PM(Port Multiplier)         : %s\n",
           {F("port_multipliers_supported", Value::Bool(info.maxPortMultipliers != 0),
              Supported(info.maxPortMultipliers != 0))});
    h.Line("Expander                    : %s\n",
           {F("expanders_supported", Value::Bool(info.maxExpanders != 0), Supported(info.maxExpanders != 0))});
    h.Line("Maximum Supported PM        : %d\n", {F("max_port_multipliers", info.maxPortMultipliers)});
    h.Line("Maximum Supported Expander  : %d\n", {F("max_expanders", info.maxExpanders)});
    h.Line("Maximum Supported Device    : %d\n", {F("max_devices", info.maxDevices)});
    h.Line("NCQ(Native Command Queuing) : %s\n",
           {F("ncq", Value::Bool(flags & kHbaCfgNcq), Enabled(flags & kHbaCfgNcq))});
    h.Line("S.M.A.R.T Status Polling    : %s\n",
           {F("smart_polling", Value::Bool(flags & kHbaCfgSmartPolling), Enabled(flags & kHbaCfgSmartPolling))});
    h.Line("Disk Write Cache            : %s\n",
           {F("disk_write_cache", Value::Bool(flags & kHbaCfgWriteCache), Enabled(flags & kHbaCfgWriteCache))});
    // The masked bits are shifted down to become an index into kRates.
    h.Line("Max PHY Link Rate           : %s\n",
           {F("max_link_rate", kRates[(flags & kHbaCfgLinkRateMask) >> kHbaCfgLinkRateShift])});
    // A set bit gives the value 4 with the text 4M; a clear bit gives 1 with the text 1M.
    h.Line("Max Transfer Length         : %s\n",
           {F("max_transfer_length_mb", Value(flags & kHbaCfgXfer4MB ? 4 : 1), flags & kHbaCfgXfer4MB ? "4M" : "1M")});
    h.Line("BIOS Flags                  : 0x%X\n", {F("bios_flags", flags)});
    v.Text(kRule43);
    return v;
}

// Renders a header, then one row per group, each holding its own disk rows.
View DescribeSasDiskList(const SasDiskList& list) {
    View v;
    v.Text("The Disk Information\n");
    v.Line("%3.3s %-6.6s %-8s %-25s %-15s %-8.8s %8s\n",
           {T("No"), T("Id:Lun"), T("Location"), T("Model"), T("Serial"), T("Rev"), T("Capacity")});
    v.Text(kRule79);
    ViewList& groups = v.List("groups");
    // The disk number runs across all groups and also counts absent slots, so if the first group
    // holds three rows, the second group's first disk is number 4.
    int number = 0;
    for (const SasDiskGroup& g : list.groups) {
        View& gv = groups.Row();
        if (g.kind == SasDiskGroup::kPm) {
            gv.Json({F("kind", "port_multiplier")});
            gv.Line("<< Port Multiplier#%d : 0x%X:0x%X >>\n",
                    {F("number", g.number), F("vendor_id", g.vendorId), F("device_id", g.deviceId)});
        } else {
            gv.Json({F("kind", "enclosure")});
            const sGUI_ENC_PROPERTY& e = g.enclosure;
            // A negative expander index means the enclosure is not behind an expander, and the
            // Exp# part is left out of the heading.
            if (g.expander >= 0)
                gv.Line("<< Enclosure#%d(Exp#%d) : %s%s%s >>\n",
                        {F("number", g.number), F("expander", g.expander), F("vendor", Fw(e.vendor)),
                         F("product", Fw(e.product)), F("revision", Fw(e.revision))});
            else
                gv.Line("<< Enclosure#%d : %s%s%s >>\n", {F("number", g.number), F("vendor", Fw(e.vendor)),
                                                           F("product", Fw(e.product)), F("revision", Fw(e.revision))});
        }
        ViewList& rows = gv.List("disks");
        for (const SasDiskRow& r : g.rows) {
            View& rv = rows.Row();
            ++number;
            char idlun[16];
            // The width pads the text to six characters to match the Id:Lun column; target 5 with
            // LUN 0 gives " 5:0  ".
            std::snprintf(idlun, sizeof idlun, "%2d:%-3d", r.info.target, r.info.lun);
            // An absent slot still takes a number and prints N.A. with 0.0GB, and its JSON holds
            // only present false, with no target or LUN.
            if (!r.present) {
                rv.Line("%3d %-6.6s %-8.8s %-25.25s %-15.15s %-8.8s %6.1fGB\n",
                        {F("number", number), T(idlun), T("N.A."), T("N.A."), T("N.A."), T("N.A."),
                         T(Value::Real(0.0, 1))});
                rv.Json({F("present", Value::Bool(false))});
                continue;
            }
            rv.Line("%3d %-6.6s %-8.8s %-25.25s %-15.15s %-8.8s %6.1fGB\n",
                    {F("number", number), T(idlun), F("location", Value::Firmware(r.location)),
                     F("model", Fw(r.info.model)), F("serial", Fw(r.info.serial)), F("firmware", Fw(r.info.firmware)),
                     F("capacity_gb", Value::Real(CapacityGb(r.info.capacity.get()), 1))});
            rv.Json({F("present", Value::Bool(true)), F("target", r.info.target), F("lun", r.info.lun)});
        }
    }
    // The closing rule is written only when the list is complete, so a partial listing ends
    // without a footer.
    if (list.complete) v.Text(kRule79);
    return v;
}

// The identity lines are always written, but the function can return early in two places, and an
// early return skips the closing rule.
View DescribeSasDiskDetail(const SasDiskDetail& d) {
    const _HD_Info& r = d.info;
    View v;
    v.Text("The Disk Information\n").Text(kRule79);
    View& g = v.Group("disk");
    g.Line("Target ID(ID:LUN)                  : %d:%d\n", {F("target", r.target), F("lun", r.lun)});
    g.Line("Model Name                         : %s\n", {F("model", Fw(r.model))});
    g.Line("Serial Number                      : %s\n", {F("serial", Fw(r.serial))});
    g.Line("Firmware Rev.                      : %s\n", {F("firmware", Fw(r.firmware))});
    if (r.attachment == kSasAttachEnclosure || r.attachment == kSasAttachPm) {
        // For a disk behind an enclosure or port multiplier, an unread parent stops the view here,
        // before the SAS address and type lines.
        if (!d.parentRead) return v;
        if (r.attachment == kSasAttachEnclosure) {
            const sGUI_ENC_PROPERTY& e = d.enclosure;
            g.Line("Parent                             : %s %s %s\n",
                   {F("parent_vendor", Fw(e.vendor)), F("parent_product", Fw(e.product)),
                    F("parent_revision", Fw(e.revision))});
            g.Line("Location                           : %s\n", {F("location", Value::Firmware(d.location))});
        } else {
            g.Line("Parent                             : Port Multiplier %X:%X\n",
                   {F("parent_vendor_id", d.pm.vendorId.get()), F("parent_device_id", d.pm.deviceId.get())});
            char slot[16];
            // The slot is zero-padded to two digits, so port 3 shows as SLOT 03.
            std::snprintf(slot, sizeof slot, "SLOT %02d", r.pmPort);
            g.Line("Location                           : %s\n", {F("location", slot)});
        }
    }
    // Disk addresses are printed in stored byte order, while expander addresses further down are
    // printed reversed.
    g.Line("SAS Address                        : %s\n", {F("sas_address", SasAddressText(r.sasAddress, true))});
    if (r.deviceType == kSasDevDisk) {
        const uint32_t cap = r.capabilities.get();
        const double gb = CapacityGb(r.capacity.get());
        g.Line("Type                               : %s %s\n",
               {F("interface", ReturnHDDType(r.interfaceType)), F("device_type", ReturnDTString(r.deviceType))});
        // The second number is the same capacity scaled by 1024 twice and rounded to whole units;
        // 1.0 GB gives 1048576.
        g.Line("Capacity                           : %.1fGB(%.lfK)\n",
               {F("capacity_gb", Value::Real(gb, 1)), T(Value::Real(gb * 1024 * 1024, 0))});
        g.Line("Write Cache Capability             : %s\n",
               {F("write_cache_capable", Value::Bool(cap & kHdCapWriteCache), Supported(cap & kHdCapWriteCache))});
        g.Line("S.M.A.R.T Capability               : %s\n",
               {F("smart_capable", Value::Bool(cap & kHdCapSmart), Supported(cap & kHdCapSmart))});
        g.Line("NCQ Capability                     : %s\n",
               {F("ncq_capable", Value::Bool(cap & kHdCapNcq), Supported(cap & kHdCapNcq))});
        g.Line("48 Bits LBA Capability             : %s\n",
               {F("lba48_capable", Value::Bool(cap & kHdCapLba48), Supported(cap & kHdCapLba48))});
        // Each speed is always stored as a boolean, but an unset bit prints an empty string, so
        // the text shows only the supported rates separated by spaces.
        g.Line("Supported Speed                    : %s %s %s\n",
               {F("speed_1_5g", Value::Bool(cap & kHdCap15G), cap & kHdCap15G ? "1.5Gb/s" : ""),
                F("speed_3_0g", Value::Bool(cap & kHdCap30G), cap & kHdCap30G ? "3.0Gb/s" : ""),
                F("speed_6_0g", Value::Bool(cap & kHdCap60G), cap & kHdCap60G ? "6.0Gb/s" : "")});
        // Without the disk's configuration, the view ends after its capabilities.
        if (!d.configRead) return v;
        g.Line("Write Cache                        : %s\n",
               {F("write_cache", Value::Bool(d.config.writeCache != 0), Enabled(d.config.writeCache != 0))});
        g.Line("S.M.A.R.T                          : %s\n",
               {F("smart", Value::Bool(d.config.smart != 0), Enabled(d.config.smart != 0))});
        g.Line("Current Speed                      : %s\n", {F("current_speed", LinkRateText(d.config.linkRate))});
        const uint16_t rate = r.rotationRate.get();
        // A rate that is not reported gives a null JSON value. Solid-state media store 0 and also
        // get a Trim line. Any other value is printed as RPM.
        if (rate == kRotationNotReported) {
            g.Line("Rotation Rate                      : %s\n",
                   {F("rotation_rate_rpm", Value::Null(), "Rate Not Reported")});
        } else if (rate == kRotationSolidState) {
            g.Line("Data Set Management(Trim)          : %s\n",
                   {F("trim", Value::Bool(cap & kHdCapTrim), Supported(cap & kHdCapTrim))});
            g.Line("Rotation Rate                      : %s\n",
                   {F("rotation_rate_rpm", Value(0), "Non-Rotating Media(e.g., SSD)")});
        } else {
            g.Line("Rotation Rate                      : %d\n", {F("rotation_rate_rpm", rate)});
        }
    } else {
        // A device that is not a disk shows only its type, with no capacity, capability or speed
        // lines.
        g.Line("Type                               : %s\n", {F("device_type", ReturnDTString(r.deviceType))});
    }
    v.Text(kRule79);
    return v;
}

View DescribePmInfo(const _PM_Info* pms, int count) {
    View v;
    v.Text("The PortMultiplier Information\n");
    v.Line("%3.3s  %-12s %-12s %-12s %-12s %-12s\n",
           {T("No"), T("VendorID"), T("DeviceID"), T("Product-Rev"), T("PM-Rev"), T("PortNumber")});
    v.Text(kRule79);
    ViewList& rows = v.List("port_multipliers");
    for (int i = 0; i < count; ++i) {
        const _PM_Info& p = pms[i];
        View& r = rows.Row();
        // An entry counts as present only when both its vendor and device IDs are non-zero;
        // otherwise it prints N.A. but keeps its number.
        if (p.vendorId.get() && p.deviceId.get()) {
            // Each value is pre-formatted as uppercase hex, so the columns show hex text while the
            // JSON holds the raw numbers.
            char t[5][16];
            std::snprintf(t[0], 16, "%X", p.vendorId.get());
            std::snprintf(t[1], 16, "%X", p.deviceId.get());
            std::snprintf(t[2], 16, "%X", p.productRev);
            std::snprintf(t[3], 16, "%X", p.pmRev);
            std::snprintf(t[4], 16, "%X", p.portCount);
            r.Line("%3d  %-12s %-12s %-12s %-12s %-12s\n",
                   {F("number", i + 1), F("vendor_id", p.vendorId.get(), t[0]), F("device_id", p.deviceId.get(), t[1]),
                    F("product_revision", p.productRev, t[2]), F("pm_revision", p.pmRev, t[3]),
                    F("ports", p.portCount, t[4])});
        } else {
            r.Line("%3d  %-12s %-12s %-12s %-12s %-12s\n",
                   {F("number", i + 1), T("N.A."), T("N.A."), T("N.A."), T("N.A."), T("N.A.")});
            r.Json({F("present", Value::Bool(false))});
        }
    }
    v.Text(kRule79);
    return v;
}

View DescribeEnclosureInfo(const sGUI_ENC_PROPERTY* encs, int count) {
    View v;
    v.Text("The Enclosure Information\n");
    v.Line("%3.3s %-15s %-20s %-12s\n", {T("No"), T("Vendor Name"), T("Product Name"), T("Product Rev")});
    v.Text(kRule79);
    ViewList& rows = v.List("enclosures");
    for (int i = 0; i < count; ++i) {
        const sGUI_ENC_PROPERTY& e = encs[i];
        View& r = rows.Row();
        // An enclosure is listed only when its vendor, product and revision all have a non-zero
        // first byte.
        if (!Empty(e.vendor) && !Empty(e.product) && !Empty(e.revision))
            r.Line("%3d %-15.15s %-20.20s %-12.12s\n",
                   {F("number", i + 1), F("vendor", Fw(e.vendor)), F("product", Fw(e.product)),
                    F("revision", Fw(e.revision))});
        else
            r.Line("%3d %-15.15s %-20.20s %-12.12s\n", {F("number", i + 1), T("N.A."), T("N.A."), T("N.A.")})
                .Json({F("present", Value::Bool(false))});
    }
    v.Text(kRule79);
    return v;
}

namespace {
// Applies the same first-byte test as Empty to the three name fields of an expander.
bool ExpanderNamed(const _Exp_Info& x) { return x.vendor[0] && x.product[0] && x.revision[0]; }
}  // namespace

View DescribeExpanderList(const _EXP_MAP_SAS& map) {
    View v;
    v.Text("The Expander Information\n");
    v.Line("%3.3s %-15s %-20s %-12s %-25s\n",
           {T("No"), T("Vendor Name"), T("Product Name"), T("Product Rev"), T("SAS Address")});
    v.Text(kRule79);
    ViewList& rows = v.List("expanders");
    // The count read from the map is capped at kSasExpanderCount, so a larger count never indexes
    // past the entry array.
    const uint32_t n = map.count.get() < kSasExpanderCount ? map.count.get() : kSasExpanderCount;
    for (uint32_t i = 0; i < n; ++i) {
        const _Exp_Info& x = map.entry[i];
        View& r = rows.Row();
        if (ExpanderNamed(x))
            r.Line("%3d %-15.15s %-20.20s %-12.12s %s\n",
                   {F("number", i + 1), F("vendor", Fw(x.vendor)), F("product", Fw(x.product)),
                    F("revision", Fw(x.revision)), F("sas_address", SasAddressText(x.sasAddress, false))});
        else
            r.Line("%3d %-15.15s %-20.20s %-12.12s %s\n",
                   {F("number", i + 1), T("N.A."), T("N.A."), T("N.A."), T("N.A.")})
                .Json({F("present", Value::Bool(false))});
    }
    v.Text(kRule79);
    return v;
}

// An unnamed expander prints N.A. for all four identity lines, and its PHY count is shown either
// way.
View DescribeExpanderDetail(const _Exp_Info& x) {
    const bool named = ExpanderNamed(x);
    View v;
    v.Text("The Expander Information\n").Text(kRule63);
    View& g = v.Group("expander");
    if (named) {
        g.Line("Vendor Name         : %s\n", {F("vendor", Fw(x.vendor))});
        g.Line("Product Name        : %s\n", {F("product", Fw(x.product))});
        g.Line("Product Rev         : %s\n", {F("revision", Fw(x.revision))});
        g.Line("SAS Address         : %s\n", {F("sas_address", SasAddressText(x.sasAddress, false))});
    } else {
        // The loop repeats the four labels of the named case so the two layouts line up.
        for (const char* label : {"Vendor Name         : %s\n", "Product Name        : %s\n",
                                   "Product Rev         : %s\n", "SAS Address         : %s\n"})
            g.Line(label, {T("N.A.")});
        g.Json({F("present", Value::Bool(false))});
    }
    g.Line("Total # Of PHYs     : %d\n", {F("phys", x.phyCount)});
    v.Text(kRule63);
    return v;
}

View DescribeSasHwInfo(const std::vector<SasHwEnclosure>& encs) {
    View v;
    v.Text("The Hardware Monitor Information\n").Text(kRule53);
    ViewList& list = v.List("enclosures");
    for (const SasHwEnclosure& e : encs) {
        View& ev = list.Row();
        ev.Line("[Enclosure#%d : %s%s%s]\n", {F("number", e.number), F("vendor", Fw(e.property.vendor)),
                                               F("product", Fw(e.property.product)),
                                               F("revision", Fw(e.property.revision))});
        // The enclosure heading is always written, but without sensor data no sensor lists are
        // added to its row.
        if (!e.sensorsRead) continue;
        const sSENSORS& s = e.sensors;
        // Sensor names need no terminating NUL, because strnlen stops at kSensorNameLen.
        auto name = [](const sSENSOR_GROUP& g, unsigned i) {
            return Value::Firmware(std::string(reinterpret_cast<const char*>(g.name[i]),
                                               strnlen(reinterpret_cast<const char*>(g.name[i]), kSensorNameLen)));
        };
        ViewList& volts = ev.List("voltages");
        // Every sensor loop stops at the smaller of the reported count and kSensorsPerKind.
        for (unsigned i = 0; i < s.voltage.count && i < kSensorsPerKind; ++i)
            volts.Row().Line("  %-16s : %2.3lf V\n",
                             {F("name", name(s.voltage, i)),
                              F("millivolts", s.voltage.valueA[i].get(),
                                Value::Real(s.voltage.valueA[i].get() / 1000.0, 3))});
        ViewList& fans = ev.List("fans");
        for (unsigned i = 0; i < s.fan.count && i < kSensorsPerKind; ++i)
            fans.Row().Line("  %-16s : %ld RPM\n", {F("name", name(s.fan, i)), F("rpm", s.fan.valueA[i].get())});
        ViewList& psus = ev.List("power_supplies");
        for (unsigned i = 0; i < s.other.count && i < kSensorsPerKind; ++i) {
            // Present is not working: a supply whose status says critical
            // (code 2) or whose failure bit (byte 3, 0x40) is set has failed.
            const uint32_t st = s.other.valueB[i].get();
            // valueA must also equal 1. With valueA 1 and status 0x00000001 the supply shows OK; a
            // low nibble of 2 shows FAILED.
            const bool ok = s.other.valueA[i].get() == 1 && (st & 0x0F) != 2 && !(st & 0x40000000u);
            psus.Row().Line("  %-16s : %s\n", {F("name", name(s.other, i)), F("ok", Value::Bool(ok), ok ? "OK" : "FAILED")});
        }
        ViewList& temps = ev.List("temperatures");
        for (unsigned i = 0; i < s.temperature.count && i < kSensorsPerKind; ++i) {
            const int32_t c = s.temperature.SignedA(i);
            View& t = temps.Row();
            // A reading equal to the not-available sentinel gives a null Celsius value and skips
            // the alarm decoding.
            if (c == kTemperatureNotAvailable) {
                t.Line("  %-16s : %s\n", {F("name", name(s.temperature, i)), F("celsius", Value::Null(), "N.A.")});
                continue;
            }
            // The alarm bits sit in the top byte of valueB, and several can be set together; flags
            // 0x05 give "(UT WARNING)(OT WARNING)".
            const uint8_t flags = static_cast<uint8_t>(s.temperature.valueB[i].get() >> 24);
            std::string marks;
            if (flags & 0x01) marks += "(UT WARNING)";
            if (flags & 0x02) marks += "(UT FAILURE)";
            if (flags & 0x04) marks += "(OT WARNING)";
            if (flags & 0x08) marks += "(OT FAILURE)";
            t.Line("  %-16s : %ld C %s\n",
                   {F("name", name(s.temperature, i)), F("celsius", c), F("alarms", marks)});
        }
    }
    v.Text(kRule53);
    return v;
}

View DescribeSasEvents(const std::vector<_EVENT_ELEMENT>& events) {
    View v;
    v.Text("Date-Time            Device           Event Type                               \n").Text(kRule79);
    ViewList& list = v.List("events");
    for (const _EVENT_ELEMENT& e : events) {
        // DecodeSasEvent turns each raw element into its time, device and event texts, and the
        // trailing empty column pads the row to the header's width.
        const SasEventText t = DecodeSasEvent(e);
        list.Row().Line("%-20s %-16s %-21s %-6s\n",
                        {F("time", t.time), F("device", t.device), F("event", Value::Firmware(t.event)), T("")});
    }
    v.Text(kRule79);
    return v;
}

View DescribeFlashSize(uint32_t size) {
    View v;
    // The size is stored as the unsigned byte count, while its text goes through an int cast.
    v.Line("Flash Size = %d\n", {F("flash_size_bytes", size, static_cast<int>(size))});
    return v;
}

View DescribeDeviceReads(const std::vector<SasDeviceRead>& reads, bool spaced) {
    View v;
    ViewList& list = v.List("targets");
    for (const SasDeviceRead& r : reads) {
        View& row = list.Row();
        // Each target gets a row holding its read result, and a dump of the record is added only
        // when the result is 0.
        row.Line("Getting HDD#%d Info...\n", {F("target", r.target)});
        row.Json({F("read_result", r.result)});
        if (r.result == 0) AddCliDump(row, "device_record", &r.record, sizeof r.record);
        // With spaced set, a blank line separates consecutive targets in the text form.
        if (spaced) row.Text("\n");
    }
    return v;
}

View DescribeSmartTable(int drive, const std::vector<SmartRow>& rows) {
    View v;
    // The table itself is built by AddSmartTable; this wrapper only gives it a view of its own.
    AddSmartTable(v, drive, rows);
    return v;
}

}  // namespace zv
