// Fuzz target: any bytes as any record, fed to every describe function of
// the displays. Both printers run: the text form must hold no terminal
// control byte but line ends, and the JSON form must be valid JSON with no
// name given twice in any object, also in the data of a document that shows
// the view twice.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "commands/views.h"
#include "commands/views_debug.h"
#include "commands/views_files.h"
#include "commands/views_keys.h"
#include "commands/views_net.h"
#include "commands/views_sas.h"
#include "commands/views_settings.h"
#include "commands/views_smart.h"
#include "console/document.h"
#include "console/help.h"
#include "console/json.h"
#include "fuzz/json_strict.h"

using namespace zv;

namespace {

// The input as a sequence of records; past its end every byte is zero.
class Bytes {
public:
    // Keeps only the pointer and length, so the fuzzer's buffer must outlive the reader; reading
    // starts at byte zero.
    Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    // Past the end this returns 0 without advancing, so every reader built on it turns a short
    // input into whole records padded with zeros instead of failing.
    uint8_t Byte() { return pos_ < n_ ? d_[pos_++] : 0; }
    template <class T>
    void Fill(T* record) {
        // Writing a record byte by byte through a uint8_t pointer is only defined for trivially
        // copyable types, so a record holding a std::string or vector fails to compile here.
        static_assert(std::is_trivially_copyable<T>::value, "records only");
        uint8_t* p = reinterpret_cast<uint8_t*>(record);
        // Consumes exactly sizeof(T) bytes in memory order, padding included, so the record's
        // layout decides which input byte lands in which field.
        for (size_t i = 0; i < sizeof(T); ++i) p[i] = Byte();
    }
    std::string Text(size_t max) {
        std::string s;
        // The length byte is reduced to 0..max, e.g. max 24 and byte 30 give 30 % 25 = 5
        // characters; the characters themselves are raw bytes, NUL and control bytes included.
        const size_t len = Byte() % (max + 1);
        for (size_t i = 0; i < len; ++i) s += static_cast<char>(Byte());
        return s;
    }
    // A small count of rows: tables of any length behave alike.
    unsigned Rows() { return Byte() % 4; }
    uint32_t Word() {
        uint32_t w = 0;
        // Big-endian: bytes 01 02 03 04 give 0x01020304, and with one byte 0x12 left the zeros
        // fill the low end, giving 0x12000000.
        for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
        return w;
    }
    // A number of any sign and size, as handlers pass ints.
    int Int() { return static_cast<int32_t>(Word()); }
    std::vector<uint8_t> Block(size_t max) {
        // The length comes from a single byte, so a block holds at most min(max, 255) bytes; with
        // max 600 that is 0 to 255.
        std::vector<uint8_t> b(Byte() % (max + 1));
        for (uint8_t& c : b) c = Byte();
        return b;
    }

private:
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
};

void FillVolumes(Bytes& in, std::vector<sGUI_VOLUMESET>* volumes) {
    // Appends 0 to 3 volume records, each taking sizeof(sGUI_VOLUMESET) bytes from the input.
    for (unsigned k = in.Rows(); k > 0; --k) {
        sGUI_VOLUMESET vol;
        in.Fill(&vol);
        volumes->push_back(vol);
    }
}

void Verify(const View& v) {
    const std::string text = RenderText(v);
    // Bytes are tested as unsigned, so only values below 0x20 other than '\n', plus 0x7F, abort;
    // tab and carriage return count as control bytes, while bytes of 0x80 and up pass.
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\n') || c == 0x7F) std::abort();   // a firmware byte reached the terminal
    }
    JsonWriter w;
    // RenderJsonMembers writes members only, so the view is wrapped in one object to give the
    // checker a single value.
    w.BeginObject();
    std::vector<ViewNote> notes;
    // Notes go to their own vector instead of the object; each is checked below as a standalone
    // JSON string.
    RenderJsonMembers(v, w, &notes);
    w.EndObject();
    zvtest::StrictJson strict;
    // Any defect ends in abort, which the fuzzer records as a crash with the input that caused it.
    if (!strict.Check(w.str())) std::abort();
    for (const ViewNote& n : notes)
        if (!strict.Check(JsonQuote(n.text))) std::abort();
    // A command showing the view twice: its document's data still names
    // every member once (the checker refuses a name given twice).
    DocData twice;
    twice.Add(v, nullptr);
    twice.Add(v, nullptr);
    if (!strict.Check(twice.Json())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // The selector and flag bytes are read before any record, so the rest of the input feeds the
    // chosen display only.
    const uint8_t which = in.Byte();
    const uint8_t flags = in.Byte();
    // 41 cases, 0 to 40; e.g. 45 selects case 4. With 256 byte values, cases 0 to 9 are reached by
    // seven values each and the rest by six.
    switch (which % 41) {
    case 0: {
        sSYSTEM_INFO info;
        in.Fill(&info);
        Verify(DescribeSysInfo(info));
        break;
    }
    case 1: {
        RaidSetDisplay d;
        d.sas = flags & 1;
        d.detailed = flags & 2;
        // A byte is read only when flag bit 4 is set; otherwise stoppedBy is 0 and nothing is
        // consumed, which shifts every later record by one byte.
        d.stoppedBy = flags & 4 ? in.Byte() : 0;
        for (unsigned r = in.Rows(); r > 0; --r) {
            RaidSetShown s;
            s.number = in.Byte();
            in.Fill(&s.set);
            FillVolumes(in, &s.volumes);
            d.sets.push_back(s);
        }
        Verify(DescribeRaidSetInfo(d));
        break;
    }
    case 2: {
        VolumeSetDisplay d;
        d.detailed = flags & 1;
        d.jbod = flags & 2;
        for (unsigned r = in.Rows(); r > 0; --r) {
            VolumeSetShown s;
            s.number = in.Byte();
            in.Fill(&s.vol);
            in.Fill(&s.set);
            d.volumes.push_back(s);
        }
        Verify(DescribeVolumeSetInfo(d));
        break;
    }
    case 3: {
        DriveDisplay d;
        d.sas = flags & 1;
        d.detailed = flags & 2;
        d.jbod = flags & 4;
        for (unsigned r = in.Rows(); r > 0; --r) {
            DriveShown s;
            s.number = in.Byte();
            s.enclosure = in.Byte();
            s.slot = in.Byte();
            in.Fill(&s.drv);
            s.slotName = in.Text(24);
            s.haveSet = in.Byte() & 1;
            in.Fill(&s.set);
            FillVolumes(in, &s.volumes);
            d.drives.push_back(s);
        }
        Verify(DescribeDriveInfo(d));
        break;
    }
    case 4: {
        EventDisplay d;
        d.sas = flags & 1;
        // Up to 31 events instead of the 0 to 3 rows Rows() gives.
        for (unsigned r = in.Byte() % 32; r > 0; --r) {
            sEVENT_DATA ev;
            in.Fill(&ev);
            d.events.push_back(ev);
        }
        Verify(DescribeEventInfo(d));
        break;
    }
    case 5: {
        HwMonDisplay d;
        d.layout = static_cast<HwMonDisplay::Layout>(flags % 3);
        // With flag bit 0x80 the model is fixed and no byte is read; otherwise any byte from 0 to
        // 255 is the model.
        d.modelNumber = (flags & 0x80) ? 7514 : in.Byte();
        in.Fill(&d.external);
        in.Fill(&d.fans);
        in.Fill(&d.temperatures);
        in.Fill(&d.voltages);
        in.Fill(&d.battery);
        Verify(DescribeHwMonInfo(d));
        break;
    }
    case 6: {
        SasHwMonDisplay d;
        d.haveController = flags & 1;
        in.Fill(&d.controller);
        for (unsigned r = in.Rows(); r > 0; --r) {
            EnclosureSensorsShown e;
            e.number = in.Byte();
            in.Fill(&e.property);
            e.haveSensors = in.Byte() & 1;
            in.Fill(&e.sensors);
            d.enclosures.push_back(e);
        }
        Verify(DescribeSasHwMonInfo(d));
        break;
    }
    case 7: {
        ControllerListDisplay d;
        d.stoppedBy = flags & 1 ? in.Byte() : 0;
        for (unsigned r = in.Rows(); r > 0; --r) {
            ControllerRow c;
            c.current = in.Byte() & 1;
            c.number = in.Byte();
            // A name the program made up itself is plain text; only a
            // firmware name may hold any byte.
            c.nameFromFirmware = in.Byte() & 1;
            // The fixed name takes no input, so only firmware names reach the printers with
            // arbitrary bytes.
            c.name = c.nameFromFirmware ? in.Text(8) : "Adapter";
            c.type = in.Byte() & 1 ? "SAS Adapter" : "Raid Controller";
            c.interface = in.Byte() & 1 ? "ETHERNET" : "PCI";
            d.controllers.push_back(c);
        }
        Verify(DescribeControllerList(d));
        break;
    }
    case 8:
        // Two bytes make a banner number from 0 to 0xFFFF.
        Verify(DescribeBanner(static_cast<int>(in.Byte()) << 8 | in.Byte()));
        break;
    case 9: {
        _Adapter_Info info;
        _Adapter_Config config;
        in.Fill(&info);
        in.Fill(&config);
        Verify(DescribeSasSysInfo(info, config));
        break;
    }
    case 10: {
        SasDiskList list;
        list.complete = flags & 1;
        for (unsigned g = in.Rows(); g > 0; --g) {
            SasDiskGroup group;
            group.kind = in.Byte() & 1 ? SasDiskGroup::kEnclosure : SasDiskGroup::kPm;
            group.number = in.Int();
            group.expander = in.Int();
            // Four bytes are consumed, but only the low 16 bits survive the cast.
            group.vendorId = static_cast<uint16_t>(in.Word());
            group.deviceId = static_cast<uint16_t>(in.Word());
            in.Fill(&group.enclosure);
            for (unsigned r = in.Rows(); r > 0; --r) {
                SasDiskRow row;
                row.present = in.Byte() & 1;
                in.Fill(&row.info);
                row.location = in.Text(24);
                group.rows.push_back(row);
            }
            list.groups.push_back(group);
        }
        Verify(DescribeSasDiskList(list));
        break;
    }
    case 11: {
        SasDiskDetail d;
        d.parentRead = flags & 1;
        d.configRead = flags & 2;
        in.Fill(&d.info);
        in.Fill(&d.enclosure);
        d.location = in.Text(24);
        in.Fill(&d.pm);
        in.Fill(&d.config);
        Verify(DescribeSasDiskDetail(d));
        break;
    }
    case 12: {
        // 0 to 8 records, passed as pointer and count; with zero the pointer comes from an empty
        // vector.
        std::vector<_PM_Info> pms(in.Byte() % 9);
        for (_PM_Info& pm : pms) in.Fill(&pm);
        Verify(DescribePmInfo(pms.data(), static_cast<int>(pms.size())));
        break;
    }
    case 13: {
        // 0 to 9 enclosure records.
        std::vector<sGUI_ENC_PROPERTY> encs(in.Byte() % 10);
        for (sGUI_ENC_PROPERTY& e : encs) in.Fill(&e);
        Verify(DescribeEnclosureInfo(encs.data(), static_cast<int>(encs.size())));
        break;
    }
    case 14: {
        // Flag bit 1 picks the single-expander detail; otherwise the expander map list is shown.
        if (flags & 1) {
            _Exp_Info x;
            in.Fill(&x);
            Verify(DescribeExpanderDetail(x));
        } else {
            _EXP_MAP_SAS map;
            in.Fill(&map);
            Verify(DescribeExpanderList(map));
        }
        break;
    }
    case 15: {
        std::vector<SasHwEnclosure> encs;
        for (unsigned r = in.Rows(); r > 0; --r) {
            SasHwEnclosure e;
            e.number = in.Int();
            in.Fill(&e.property);
            e.sensorsRead = in.Byte() & 1;
            in.Fill(&e.sensors);
            encs.push_back(e);
        }
        Verify(DescribeSasHwInfo(encs));
        break;
    }
    case 16: {
        // 0 to 31 event records.
        std::vector<_EVENT_ELEMENT> events(in.Byte() % 32);
        for (_EVENT_ELEMENT& ev : events) in.Fill(&ev);
        Verify(DescribeSasEvents(events));
        break;
    }
    case 17:
        // Any 32-bit size reaches the formatter, from 0 to 0xFFFFFFFF.
        Verify(DescribeFlashSize(in.Word()));
        break;
    case 18: {
        std::vector<SasDeviceRead> reads;
        for (unsigned r = in.Rows(); r > 0; --r) {
            SasDeviceRead read;
            read.target = in.Int();
            read.result = in.Word();
            in.Fill(&read.record);
            reads.push_back(read);
        }
        Verify(DescribeDeviceReads(reads, flags & 1));
        break;
    }
    case 19: {
        // Names and states come from the program's own tables; the numbers
        // from the drive.
        static const char* const kStates[] = {"OK", "Warning", "Failure"};
        std::vector<SmartRow> rows;
        // Up to 31 rows; unlike other cases the count is a full byte reduced mod 32.
        for (unsigned r = in.Byte() % 32; r > 0; --r) {
            SmartRow row;
            row.id = in.Byte();
            row.name = "Raw_Read_Error_Rate";
            row.flags = static_cast<uint16_t>(in.Word());
            row.value = in.Byte();
            row.worst = in.Byte();
            row.threshold = in.Byte();
            // One word shifted by 16 plus the low 16 bits of another gives a raw value below 2^48,
            // consuming eight bytes.
            row.raw = static_cast<uint64_t>(in.Word()) << 16 | (in.Word() & 0xFFFF);
            // The state text is one of the table's three entries, picked by a byte mod 3.
            row.state = kStates[in.Byte() % 3];
            rows.push_back(row);
        }
        // The drive number is read after all rows, so its bytes follow the last row's.
        Verify(DescribeSmartTable(in.Int(), rows));
        break;
    }
    case 20: {
        SystemConfigDisplay d;
        in.Fill(&d.config);
        d.interfaceType = in.Byte();
        d.maxSataMode = in.Byte();
        Verify(DescribeSystemConfig(d));
        break;
    }
    case 21: {
        _SYS_ADVANCED_FEATURES_INFO a;
        in.Fill(&a);
        Verify(DescribeAdvancedFeatures(a));
        break;
    }
    case 22: {
        _SYS_CONFIG_INFO c;
        in.Fill(&c);
        Verify(DescribeHddPower(c));
        break;
    }
    case 23: {
        _RTC_INFO rtc;
        in.Fill(&rtc);
        Verify(DescribeRtcTime(rtc));
        break;
    }
    case 24:
        Verify(DescribePowerButton(in.Byte()));
        break;
    case 25: {
        _NET_INFO net;
        in.Fill(&net);
        Verify(DescribeNetInfo(net));
        break;
    }
    case 26: {
        _MAIL_CONFIG mail;
        in.Fill(&mail);
        Verify(DescribeMailInfo(mail, flags & 1));
        break;
    }
    case 27: {
        _SNMP_CONFIG snmp;
        in.Fill(&snmp);
        Verify(DescribeSnmpInfo(snmp, flags & 1, flags & 2));
        break;
    }
    case 28: {
        _NTP_CONFIG ntp;
        in.Fill(&ntp);
        Verify(DescribeNtpInfo(ntp));
        break;
    }
    case 29: {
        _FIBRE_HOST_WWNAME_LIST list;
        in.Fill(&list);
        Verify(DescribeHostNames(list));
        break;
    }
    case 30: {
        HostFilterDisplay d;
        d.port = in.Byte();
        d.scsiLun = in.Byte();
        in.Fill(&d.filters);
        for (unsigned r = in.Rows(); r > 0; --r) {
            _FIBRE_HOST_WWNAME_LIST names;
            in.Fill(&names);
            d.names.push_back(names);
        }
        Verify(DescribeHostFilters(d));
        break;
    }
    case 31: {
        std::vector<SmartDriveReport> drives;
        for (unsigned r = in.Rows(); r > 0; --r) {
            SmartDriveReport rep;
            rep.drive = in.Int();
            rep.outcome = static_cast<SmartDriveReport::Outcome>(in.Byte() % 4);
            rep.solidState = in.Byte();
            in.Fill(&rep.data);
            in.Fill(&rep.thresholds);
            drives.push_back(rep);
        }
        Verify(DescribeSmart(drives));
        break;
    }
    case 32: {
        // flags % 6 covers the six values tried for the test kind.
        const DriveTest test = static_cast<DriveTest>(flags % 6);
        const int percent = in.Int();
        std::vector<DriveTestEvent> events;
        // 0 to 15 events, each with a kind from 0 to 3.
        for (unsigned r = in.Byte() % 16; r > 0; --r) {
            DriveTestEvent ev;
            ev.drive = in.Int();
            ev.what = static_cast<DriveTestEvent::What>(in.Byte() % 4);
            events.push_back(ev);
        }
        Verify(DescribeDriveTests(test, percent, events));
        break;
    }
    case 33: {
        std::vector<RwTestReport> drives;
        for (unsigned r = in.Rows(); r > 0; --r) {
            RwTestReport rep;
            rep.drive = in.Int();
            rep.result = in.Word();
            in.Fill(&rep.status);
            drives.push_back(rep);
        }
        Verify(DescribeRwTestStatus(drives));
        break;
    }
    case 34: {
        // Feeds 0 to 255 bytes; the length passed matches the vector, so the dump functions never
        // see a length past the data.
        const std::vector<uint8_t> bytes = in.Block(600);
        const uint32_t length = static_cast<uint32_t>(bytes.size());
        Verify(flags & 1 ? DescribeCliDump("record", bytes.data(), length)
                         : DescribeRecordDump("record", bytes.data(), length));
        break;
    }
    case 35: {
        sSYSTEM_INFO info;
        const int32_t isEnclosure = in.Int();
        in.Fill(&info);
        Verify(DescribeClassInfo(isEnclosure, info));
        break;
    }
    case 36: {
        // The identify buffer always holds all 512 bytes, zero past the input's end.
        uint8_t identify[512];
        const int enclosure = in.Int();
        const int slot = in.Int();
        for (uint8_t& c : identify) c = in.Byte();
        Verify(DescribeIdentifyDump(enclosure, slot, identify));
        break;
    }
    case 37: {
        FirmwareDownloadInfo d;
        d.path = in.Text(64);
        // Two words make a 64-bit byte count covering the full unsigned range.
        d.imageBytes = static_cast<uint64_t>(in.Word()) << 32 | in.Word();
        d.blocks = in.Word();
        d.blocksSent = in.Word();
        Verify(DescribeFirmwareDownload(d));
        break;
    }
    case 38: {
        ConfigFileInfo d;
        d.path = in.Text(64);
        d.fileBytes = static_cast<uint64_t>(in.Word()) << 32 | in.Word();
        d.layout = in.Int();
        d.converted = flags & 2;
        // Flag bit 1 picks restore or save and bit 2 sets the converted mark, so all four
        // combinations reach the printers.
        Verify(flags & 1 ? DescribeConfigRestore(d) : DescribeConfigSave(d));
        break;
    }
    case 39: {
        KeyFileShown d;
        d.path = in.Text(64);
        d.fileBytes = static_cast<uint64_t>(in.Word()) << 32 | in.Word();
        for (unsigned r = in.Rows(); r > 0; --r) {
            KeyEntryShown e;
            e.name = in.Text(16);
            e.serial = in.Text(24);
            e.kind = static_cast<uint16_t>(in.Word());
            e.keyLength = static_cast<uint16_t>(in.Word());
            e.matched = in.Byte() & 1;
            e.stateKnown = in.Byte() & 1;
            // The key state is any of four values, mod 4.
            e.state = static_cast<VolumeKeyState>(in.Byte() % 4);
            d.entries.push_back(e);
        }
        Verify(flags & 1 ? DescribeKeyDownload(d) : DescribeKeyFileWritten(d));
        break;
    }
    case 40:
        // Needs no input beyond the two leading bytes.
        Verify(DescribeNoController());
        break;
    }
    // Always 0; every failure is signalled by abort inside Verify.
    return 0;
}
