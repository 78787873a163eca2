// The device, enclosure, event, S.M.A.R.T. and firmware operations of the
// SAS library through the real pass-through transport and the simulated
// adapter with devices behind it: the bytes each request carries and what
// the replies become.
#include <cstring>
#include <string>

#include "sas_fixture.h"
#include "saslib/sas_decode.h"
#include "util/le.h"

namespace zv {
namespace test {
namespace {

using Bytes = std::vector<uint8_t>;

// Each test builds its own SasOnSim from the hba.scn scenario, so topology changes and faults
// pushed by one test do not carry over to the next; lib() hands out the library object that this
// sim owns.
class SasDeviceTest : public ::testing::Test {
protected:
    SasDeviceTest() : sim_("hba.scn", true) {}
    CKivlibSAS& lib() { return sim_.cli(); }
    SasOnSim sim_;
};

// Reads a disk at target 5 as LUN 0 and LUN 1, an expander, a port multiplier and a disk
// configuration, then checks the five 0xF3 requests in call order: function byte, target, LUN, so
// LUN 0 goes out as function 0 ({0,5,0}) and LUN 1 as function 6 ({6,5,1}).
TEST_F(SasDeviceTest, DeviceRecordsAndTheirRequests) {
    _HD_Info rec;
    std::memset(&rec, 0, sizeof rec);
    ASSERT_EQ(0u, lib().SASGetHDInfo(&rec, 5, 0));
    EXPECT_EQ(5, rec.target);
    EXPECT_EQ(kSasAttachEnclosure, rec.attachment);
    EXPECT_EQ(128, rec.encTarget);
    EXPECT_EQ(5, rec.slot);
    EXPECT_EQ(kSasIfSas, rec.interfaceType);
    EXPECT_EQ(std::string("Movra SAS 600"), FwText<40>(rec.model).c_str());
    EXPECT_EQ(15000, rec.rotationRate.get());
    ASSERT_EQ(0u, lib().SASGetHDInfo(&rec, 5, 1));
    EXPECT_EQ(kSasDevLun, rec.deviceType);
    _Exp_Info x;
    ASSERT_EQ(0u, lib().SASGetExpInfo(&x, 137, 0));
    EXPECT_EQ(12, x.phyCount);
    EXPECT_EQ(0x7F, x.sasAddress[0]) << "least significant byte first";
    _PM_Info pm;
    ASSERT_EQ(0u, lib().SASGetPMInfo(&pm, 144, 0));
    EXPECT_EQ(0x197B, pm.vendorId.get());
    EXPECT_EQ(5, pm.portCount);
    _HD_Config cfg;
    ASSERT_EQ(0u, lib().SASGetHDConfig(&cfg, 4, 0));
    EXPECT_EQ(1, cfg.writeCache);
    EXPECT_EQ(2, cfg.linkRate);

    const auto reqs = sim_.Requests(0xF3);
    ASSERT_EQ(5u, reqs.size());
    EXPECT_EQ(Bytes({0, 5, 0}), reqs[0]);
    EXPECT_EQ(Bytes({6, 5, 1}), reqs[1]);
    // The expander read is the only one of the five that carries a fourth byte.
    EXPECT_EQ(Bytes({1, 137, 0, 0}), reqs[2]);
    EXPECT_EQ(Bytes({2, 144, 0}), reqs[3]);
    EXPECT_EQ(Bytes({3, 4, 0}), reqs[4]);

    // A status reply leaves the caller's record as it was.
    sim::SimSasFault f;
    f.code = 0xF3;
    f.status = 'A';
    sim_.topo().faults.push_back(f);
    // The 0x5C pattern makes any write by the library visible: rec.target would no longer read
    // 0x5C.
    std::memset(&rec, 0x5C, sizeof rec);
    EXPECT_EQ(0u, lib().SASGetHDInfo(&rec, 4, 0));
    EXPECT_EQ(0x5C, rec.target);
}

// Each accepted value sends one 0xF3 request of function 4 with target, LUN and an operation byte
// (cache 1/0, SMART off 2 and on 3, speed 7, id 8 plus the id and 0). An out-of-range value (cache
// 2, SMART 2, speed 3, id 127) returns 71 and sends nothing.
TEST_F(SasDeviceTest, PerDiskSettingsSendTheirOperationOrAreRefused) {
    struct {
        const char* name;
        uint32_t (*call)(CKivlibSAS&);
        uint32_t rc;
        Bytes sent;   // empty: nothing sent
    } cases[] = {
        {"cache on", [](CKivlibSAS& l) { return l.KivSetDiskCacheMode(1, 4, 0); }, 0, {4, 4, 0, 1}},
        {"cache off", [](CKivlibSAS& l) { return l.KivSetDiskCacheMode(0, 4, 0); }, 0, {4, 4, 0, 0}},
        {"smart off", [](CKivlibSAS& l) { return l.KivSetDiskSmartMode(0, 4, 0); }, 0, {4, 4, 0, 2}},
        {"smart on", [](CKivlibSAS& l) { return l.KivSetDiskSmartMode(1, 4, 0); }, 0, {4, 4, 0, 3}},
        {"speed 6.0G", [](CKivlibSAS& l) { return l.KivSetDiskSpeedMode(2, 4, 0); }, 0, {4, 4, 0, 7}},
        {"id 126", [](CKivlibSAS& l) { return l.KivSetDiskId(126, 0, 4, 0); }, 0, {4, 4, 0, 8, 126, 0}},
        {"cache 2", [](CKivlibSAS& l) { return l.KivSetDiskCacheMode(2, 4, 0); }, 71, {}},
        {"smart 2", [](CKivlibSAS& l) { return l.KivSetDiskSmartMode(2, 4, 0); }, 71, {}},
        {"speed 3", [](CKivlibSAS& l) { return l.KivSetDiskSpeedMode(3, 4, 0); }, 71, {}},
        {"id 127", [](CKivlibSAS& l) { return l.KivSetDiskId(127, 0, 4, 0); }, 71, {}},
    };
    for (const auto& c : cases) {
        // Cleared per case so each case sees only the request it made.
        sim_.ClearRequests();
        EXPECT_EQ(c.rc, c.call(lib())) << c.name;
        const auto reqs = sim_.Requests(0xF3);
        if (c.sent.empty()) {
            EXPECT_TRUE(reqs.empty()) << c.name;
        } else {
            ASSERT_EQ(1u, reqs.size()) << c.name;
            EXPECT_EQ(c.sent, reqs[0]) << c.name;
        }
    }
    // The disk holds the last accepted setting of each kind (cache off, SMART on, id 126), so none
    // of the refused cases reached it; speed mode 2 shows up as link rate 3.
    const sim::SimSasDisk& d = sim_.topo().disks[4];
    EXPECT_FALSE(d.writeCache);
    EXPECT_TRUE(d.smart);
    EXPECT_EQ(3, d.linkRate);
    EXPECT_EQ(126, d.scsiId);
}

// The map lists only LUNs 1 and 2, and only their records are read ({6,5,1} and {6,5,2}), never
// LUN 0. The single 0xFA request carries a REPORT LUNS command block (opcode 0xA0) from offset 15.
TEST_F(SasDeviceTest, ReportLunsReadsTheRecordsOfTheExtraUnitsOnly) {
    std::unique_ptr<_DRV_MAP_SAS> map(new _DRV_MAP_SAS());
    sim_.ClearRequests();
    ASSERT_EQ(0u, lib().ReportLuns(5, map.get()));
    ASSERT_EQ(2u, map->count.get());
    EXPECT_EQ(1, map->entry[0].info.lun);
    EXPECT_EQ(2, map->entry[1].info.lun);
    const auto reads = sim_.Requests(0xF3);
    ASSERT_EQ(2u, reads.size());
    EXPECT_EQ(Bytes({6, 5, 1}), reads[0]);
    EXPECT_EQ(Bytes({6, 5, 2}), reads[1]);
    const auto scsi = sim_.Requests(0xFA);
    ASSERT_EQ(1u, scsi.size());
    EXPECT_EQ(Bytes({0xA0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0}), Bytes(scsi[0].begin() + 15, scsi[0].begin() + 25));
}

// The property gives a sensor count per kind, and the hardware monitor fills the matching tables.
// A busy enclosure returns 1, and an empty target returns 70 before any property is read.
TEST_F(SasDeviceTest, EnclosurePropertyAndSensors) {
    sGUI_ENC_PROPERTY p;
    std::memset(&p, 0, sizeof p);
    ASSERT_EQ(0u, lib().KivGetEnclosureProperty(&p, 128, 0));
    EXPECT_EQ(0, std::memcmp(p.vendor, "Movra   ", 8));
    EXPECT_EQ(8, p.sensorCount[ENS_SLOT]);
    EXPECT_EQ(3, p.sensorCount[ENS_VOLTAGE]);
    EXPECT_EQ(2, p.sensorCount[ENS_FAN]);
    EXPECT_EQ(2, p.sensorCount[ENS_OTHER]);
    EXPECT_EQ(3, p.sensorCount[ENS_TEMPERATURE]);
    std::unique_ptr<sSENSORS> s(new sSENSORS());
    ASSERT_EQ(0u, lib().KivGetEnclosureHwMonitor(s.get(), 128, 0));
    EXPECT_EQ(8, s->slots.count);
    EXPECT_EQ(std::string("Bay 5"), reinterpret_cast<const char*>(s->slots.name[5]));
    EXPECT_EQ(3300u, s->voltage.valueA[2].get());
    EXPECT_EQ(4800u, s->fan.valueA[1].get());
    EXPECT_EQ(-20, s->temperature.SignedA(1)) << "no reading";
    EXPECT_EQ(61, s->temperature.SignedA(2));

    // The enclosure answers busy: no property (result 1).
    sim_.topo().enclosures[128].busy = true;
    EXPECT_EQ(1u, lib().KivGetEnclosureProperty(&p, 128, 0));
    // Nothing at the target: the INQUIRY fails first.
    EXPECT_EQ(70u, lib().KivGetEnclosureProperty(&p, 133, 0));
}

// Mode 0 toggles the slot lamp, and mode 2 only turns it off. Each change is one control page,
// whose slot 5 element sits at 8 + 4 + 4 + 4 + 4 * 5 = 40.
TEST_F(SasDeviceTest, SlotLampTogglesAndTurnsOff) {
    sim::SimSasEnclosure& e = sim_.topo().enclosures[128];
    sim_.ClearRequests();
    EXPECT_EQ(0u, lib().KivIdentifyDisk(2, 5, 0));   // off while off: nothing sent
    EXPECT_TRUE(e.controlPages.empty());
    EXPECT_EQ(0u, lib().KivIdentifyDisk(0, 5, 0));
    ASSERT_EQ(1u, e.controlPages.size());
    EXPECT_TRUE(e.slotIdent[5]);
    const Bytes& page = e.controlPages[0];
    const size_t at = 8 + 4 + 4 + 4 + 4 * 5;   // enclosure type (overall + 1), slots overall, slot 5
    EXPECT_EQ(Bytes({0x80, 0x80, 0x02, 0}), Bytes(page.begin() + at, page.begin() + at + 4));
    // Every byte past the 8-byte header other than slot 5's four is zero, so the page touches no
    // other element.
    for (size_t i = 8; i < page.size(); ++i)
        if (i < at || i >= at + 4) {
            EXPECT_EQ(0, page[i]) << i;
        }
    EXPECT_EQ(0u, lib().KivIdentifyDisk(0, 5, 0));   // toggled off
    EXPECT_FALSE(e.slotIdent[5]);
    EXPECT_EQ(0u, lib().KivIdentifyDisk(0, 5, 0));
    EXPECT_EQ(0u, lib().KivIdentifyDisk(2, 5, 0));
    EXPECT_FALSE(e.slotIdent[5]);
    // Four pages: on, off, on, off. The first mode-2 call found the lamp off and sent nothing.
    EXPECT_EQ(4u, e.controlPages.size());

    // Behind a port multiplier: nothing to light, success. No disk: 18.
    EXPECT_EQ(0u, lib().KivIdentifyDisk(0, 0, 0));
    EXPECT_EQ(18u, lib().KivIdentifyDisk(0, 9, 0));
    // A slot number the enclosure does not report is never addressed.
    sim_.topo().disks[5].slot = 40;
    EXPECT_EQ(18u, lib().KivIdentifyDisk(0, 5, 0));
    EXPECT_EQ(4u, e.controlPages.size());

    EXPECT_EQ(0u, lib().KivIdentifyEnclosure(0, 128, 0));
    EXPECT_TRUE(e.ident);
    // The page count of 5 after this line means mode 0 sent one page and mode 1 none.
    EXPECT_EQ(0u, lib().KivIdentifyEnclosure(1, 128, 0));   // no such mode: nothing sent
    EXPECT_EQ(5u, e.controlPages.size());
    EXPECT_EQ(0u, lib().KivIdentifyEnclosure(2, 128, 0));
    EXPECT_FALSE(e.ident);
}

// Mode 0 reports the whole ring (128) and moves the read position to 4. An event index outside
// 0..127 returns false and leaves the element as it was.
TEST_F(SasDeviceTest, EventRingPositionsAndObjects) {
    int32_t n = -1;
    ASSERT_EQ(0u, lib().KivGetReqEventPage(0, &n));
    EXPECT_EQ(128, n);
    EXPECT_EQ(4, lib().EventReadPosition());
    _EVENT_ELEMENT e;
    ASSERT_TRUE(lib().KivGetEventObject(3, &e));
    EXPECT_EQ(6, e.deviceKind);
    EXPECT_EQ(0, e.target.get()) << "an enclosure target becomes its index";
    std::memset(&e, 0x77, sizeof e);
    EXPECT_FALSE(lib().KivGetEventObject(128, &e));
    EXPECT_FALSE(lib().KivGetEventObject(-1, &e));
    EXPECT_EQ(0x77, e.deviceKind) << "untouched";

    // New events only: read 120, write 4 gives 12.
    lib().SetEventPositions(120, 0);
    sim_.topo().writePos = 4;
    ASSERT_EQ(0u, lib().KivGetReqEventPage(1, &n));
    EXPECT_EQ(12, n);
    // The first call moved the read position up to the write position 4, so none remain.
    ASSERT_EQ(0u, lib().KivGetReqEventPage(1, &n));
    EXPECT_EQ(0, n) << "nothing new";

    // The two polls disagree: count 0, read position unchanged.
    lib().SetEventPositions(2, 0);
    // Skips the first 0xF4 function-1 poll and answers the second with a bare status, so the two
    // polls cannot agree.
    sim::SimSasFault f;
    f.code = 0xF4;
    f.fn = 1;
    f.skip = 1;
    f.count = 1;
    f.status = 'A';   // the second poll brings no position
    sim_.topo().faults.push_back(f);
    sim_.topo().writePos = 9;
    ASSERT_EQ(0u, lib().KivGetReqEventPage(0, &n));
    EXPECT_EQ(0, n);
    EXPECT_EQ(2, lib().EventReadPosition());

    ASSERT_EQ(0u, lib().KivClearEvent());
    EXPECT_EQ(1, sim_.topo().clears);
}

// Ops 0, 5 (with 6) and 11 each send one 0xFB request, and op 2 returns 1 without sending. The
// register bytes from offset 15 are the ATA SMART READ DATA (0xD0) and READ LOG (0xD5, log 6)
// forms with the 0x4F/0xC2 signature and command 0xB0, then IDENTIFY DEVICE (0xEC).
TEST_F(SasDeviceTest, SmartOperationsAndTheirRegisters) {
    Bytes out(512, 0);
    sim_.ClearRequests();
    ASSERT_EQ(0u, lib().KivExeSMART(0, 0, out.data(), 4, 0));
    EXPECT_EQ(1, out[2]) << "first attribute identifier";
    ASSERT_EQ(0u, lib().KivExeSMART(5, 6, out.data(), 4, 0));
    ASSERT_EQ(0u, lib().KivExeSMART(11, 0, out.data(), 4, 0));
    EXPECT_EQ(1, IdentifyWord(out.data(), kIdentifyWordCommandSet) & 1);
    EXPECT_EQ(1u, lib().KivExeSMART(2, 0, out.data(), 4, 0));
    const auto reqs = sim_.Requests(0xFB);
    ASSERT_EQ(3u, reqs.size()) << "op 2 sends nothing";
    // Walks the raw frames and picks the 0xFB ones by the code at byte 5, so the length at bytes
    // 3-4 is checked on each of them.
    for (const auto& f : sim_.drv().requests)
        if (f[5] == 0xFB) {
            EXPECT_EQ(4160, rd16(f.data() + 3)) << "code and 4159 data bytes";
        }
    EXPECT_EQ(Bytes({1, 4, 0}), Bytes(reqs[0].begin(), reqs[0].begin() + 3));
    EXPECT_EQ(Bytes({0xD0, 0, 0, 0x4F, 0xC2, 0, 0xB0}), Bytes(reqs[0].begin() + 15, reqs[0].begin() + 22));
    EXPECT_EQ(Bytes({0xD5, 1, 6, 0x4F, 0xC2, 0, 0xB0}), Bytes(reqs[1].begin() + 15, reqs[1].begin() + 22));
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0xEC}), Bytes(reqs[2].begin() + 15, reqs[2].begin() + 22));
    // An ATA command to a SAS disk is refused by the adapter.
    EXPECT_EQ(71u, lib().KivExeSMART(0, 0, out.data(), 5, 0));
}

// A missing path or a folder returns 7; an empty path or an image of 64 KiB + 1 bytes returns 6.
// None of them erases the flash, while a good image is erased once and written from its first
// byte.
TEST_F(SasDeviceTest, AdapterImageIsReadWholeBeforeTheFlashIsTouched) {
    TempDir dir;
    const std::string missing = dir.path() + "/none.bin", folder = dir.path();
    EXPECT_EQ(7u, lib().KivUpdateFirmware(missing.c_str()));
    EXPECT_EQ(7u, lib().KivUpdateFirmware(folder.c_str())) << "not a regular file";
    EXPECT_EQ(6u, lib().KivUpdateFirmware(""));
    const std::string big = dir.path() + "/big.bin";
    ASSERT_TRUE(WriteText(big, std::string(64 * 1024 + 1, 'x')));
    EXPECT_EQ(6u, lib().KivUpdateFirmware(big.c_str())) << "larger than the flash";
    EXPECT_EQ(0, sim_.adapter().State().flashErases);
    const std::string good = dir.path() + "/bios.bin";
    ASSERT_TRUE(WriteText(good, "BIOS-IMAGE"));
    ASSERT_EQ(0u, lib().KivUpdateFirmware(good.c_str()));
    EXPECT_EQ(1, sim_.adapter().State().flashErases);
    EXPECT_EQ(0, std::memcmp(sim_.adapter().Flash().data(), "BIOS-IMAGE", 10));
}

}  // namespace
}  // namespace test
}  // namespace zv
