// Fuzz target: any bytes as any record, fed to every describe function of
// the displays. Both printers run: the text form must hold no terminal
// control byte but line ends, and the JSON form must be valid JSON.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/views.h"
#include "console/help.h"
#include "console/json.h"
#include "tests/common/json_strict.h"

using namespace zv;

namespace {

// The input as a sequence of records; past its end every byte is zero.
class Bytes {
public:
    Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    uint8_t Byte() { return pos_ < n_ ? d_[pos_++] : 0; }
    template <class T>
    void Fill(T* record) {
        uint8_t* p = reinterpret_cast<uint8_t*>(record);
        for (size_t i = 0; i < sizeof(T); ++i) p[i] = Byte();
    }
    std::string Text(size_t max) {
        std::string s;
        const size_t len = Byte() % (max + 1);
        for (size_t i = 0; i < len; ++i) s += static_cast<char>(Byte());
        return s;
    }
    // A small count of rows: tables of any length behave alike.
    unsigned Rows() { return Byte() % 4; }

private:
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
};

void FillVolumes(Bytes& in, std::vector<sGUI_VOLUMESET>* volumes) {
    for (unsigned k = in.Rows(); k > 0; --k) {
        sGUI_VOLUMESET vol;
        in.Fill(&vol);
        volumes->push_back(vol);
    }
}

void Verify(const View& v) {
    const std::string text = RenderText(v);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\n') || c == 0x7F) std::abort();   // a firmware byte reached the terminal
    }
    JsonWriter w;
    w.BeginObject();
    std::vector<ViewNote> notes;
    RenderJsonMembers(v, w, &notes);
    w.EndObject();
    zvtest::StrictJson strict;
    if (!strict.Check(w.str())) std::abort();
    for (const ViewNote& n : notes)
        if (!strict.Check(JsonQuote(n.text))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const uint8_t which = in.Byte();
    const uint8_t flags = in.Byte();
    switch (which % 9) {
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
        for (unsigned r = in.Byte() % 32; r > 0; --r) {
            sEVET_DATA ev;
            in.Fill(&ev);
            d.events.push_back(ev);
        }
        Verify(DescribeEventInfo(d));
        break;
    }
    case 5: {
        HwMonDisplay d;
        d.layout = static_cast<HwMonDisplay::Layout>(flags % 3);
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
            c.name = in.Text(8);
            c.nameFromFirmware = true;
            d.controllers.push_back(c);
        }
        Verify(DescribeControllerList(d));
        break;
    }
    case 8:
        Verify(DescribeBanner(static_cast<int>(in.Byte()) << 8 | in.Byte()));
        break;
    }
    return 0;
}
