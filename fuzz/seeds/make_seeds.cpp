// Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from
// what the simulator really answers: a library session against simulated
// controllers of the shipped scenarios over UDP on 127.0.0.1 records every
// reply frame, and each target gets them in the form its input takes. The
// procfs and sysfs seeds come from the simulated machine's tree.
//
//   zv_fuzz_seeds SOURCE_DIR      (run by hand when the replies change)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kivlib/kivlib_ex.h"
#include "sim/drv_host.h"
#include "sim/drv_tree.h"
#include "sim/scenario.h"
#include "sim/udp_server.h"
#include "transport/ethernet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps every reply frame the exchanges receive.
class Recorder : public zv::CKivlibEx {
public:
    std::vector<Bytes> frames;
    int32_t KivDoIO(zv::_IF_CMD_BLOCK* block) override {
        int32_t r = zv::CKivlibEx::KivDoIO(block);
        if (r > 0 && block && block->readBuffer) frames.emplace_back(block->readBuffer, block->readBuffer + r);
        return r;
    }
};

std::vector<Bytes> Replies(const std::string& scenarioPath) {
    zv::sim::Scenario sc;
    std::string err;
    if (!zv::sim::LoadScenarioFile(scenarioPath, &sc, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return {};
    }
    zv::sim::SimUdpServer srv(sc.state);
    if (!srv.Start(0, &err)) return {};
    Recorder lib;
    auto* eth = new zv::EthernetInterface();
    if (!eth->init("127.0.0.1", srv.Port())) {
        delete eth;
        return {};
    }
    lib.KivInitSession(eth);
    zv::sSYSTEM_INFO info;
    lib.KivGetSysInfo(&info);
    auto raid = std::make_unique<zv::_RAID_MAP>();
    auto vols = std::make_unique<zv::_VOL_MAP>();
    auto drives = std::make_unique<zv::_DRV_MAP>();
    lib.KivHelpBuildRaidSetMap(raid.get());
    lib.KivHelpBuildVolumeSetMap(vols.get());
    lib.KivHelpBuildDeviceMap(drives.get());
    zv::sGUI_RAIDSET set;
    zv::sGUI_VOLUMESET vol;
    zv::sGUI_PHY_DRV drv;
    for (uint8_t i = 0; i < 2; ++i) {
        lib.KivGetRaidSetInfo(i, &set);
        lib.KivGetVolSetInfo(i, &vol);
        lib.KivGetPhysicalDriveInfo(i, &drv);
    }
    for (uint8_t kind = 0; kind < 3; ++kind) {
        zv::_HWMON_INFO hw;
        lib.KivGetHWMon(kind, &hw);
    }
    uint32_t position = 0;
    lib.KivPollEvent(&position);
    lib.KivGetEvent(0);
    uint8_t rtc[64];
    lib.KivGetRTCInfo(rtc, sizeof rtc);
    srv.Stop();
    return lib.frames;
}

void Put(const std::string& dir, const std::string& name, const Bytes& b) {
    ::mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                             static_cast<std::streamsize>(b.size()));
}

void Len16(Bytes* out, size_t n) {
    out->push_back(static_cast<uint8_t>(n));
    out->push_back(static_cast<uint8_t>(n >> 8));
}

Bytes Payload(const Bytes& frame) { return frame.size() > 6 ? Bytes(frame.begin() + 5, frame.end() - 1) : Bytes(); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zv_fuzz_seeds SOURCE_DIR\n");
        return 2;
    }
    const std::string src = argv[1], corpus = src + "/fuzz/corpus";
    ::mkdir(corpus.c_str(), 0755);
    int written = 0;
    for (const char* scn : {"sata", "sas", "jbod", "fibre"}) {
        const std::vector<Bytes> frames = Replies(src + "/sim/scenarios/" + scn + ".scn");
        if (frames.empty()) {
            std::fprintf(stderr, "no replies from %s\n", scn);
            return 1;
        }
        // Whole sessions: every reply in turn, as the exchange-driven targets
        // read their input ([mode 0, length, payload] per exchange), with the
        // selector byte some of them read first.
        Bytes session, sessionSel = {0x00, 0x00};
        for (const Bytes& f : frames) {
            const Bytes p = Payload(f);
            for (Bytes* s : {&session, &sessionSel}) {
                s->push_back(0x00);
                Len16(s, p.size());
                s->insert(s->end(), p.begin(), p.end());
            }
        }
        for (const char* t : {"fuzz_records", "fuzz_events", "fuzz_setup", "fuzz_hwmon"}) Put(corpus + "/" + t, scn, session);
        for (const char* t : {"fuzz_config_file", "fuzz_sas", "fuzz_sas_devices", "fuzz_views", "fuzz_scsi_reply", "fuzz_smart"})
            Put(corpus + "/" + t, scn, sessionSel);
        // Single frames and payloads.
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string name = std::string(scn) + "-" + std::to_string(i);
            Put(corpus + "/fuzz_frame", name, frames[i]);
            Bytes sel = {static_cast<uint8_t>(i)};
            const Bytes p = Payload(frames[i]);
            sel.insert(sel.end(), p.begin(), p.end());
            Put(corpus + "/fuzz_views", name, sel);
            Put(corpus + "/fuzz_sas_devices", name, sel);
            ++written;
        }
        // The UDP reply path: one datagram per request, the probe's first.
        Bytes udp = {0x00};
        Bytes drv = {0x01};
        for (const Bytes& f : frames) {
            udp.push_back(1);
            Len16(&udp, f.size());
            udp.insert(udp.end(), f.begin(), f.end());
            // The driver path: clear write, clear read and write answered
            // plainly, then the reply in one read message.
            for (int k = 0; k < 3; ++k) drv.insert(drv.end(), {0, 1, 0, 0});
            drv.push_back(0);
            drv.push_back(1);
            Len16(&drv, f.size());
            drv.insert(drv.end(), f.begin(), f.end());
        }
        Put(corpus + "/fuzz_link_reply", std::string(scn) + "-udp", udp);
        Put(corpus + "/fuzz_link_reply", std::string(scn) + "-driver", drv);
    }
    // procfs and sysfs of the simulated machine.
    char tmpl[] = "/tmp/zv_seeds_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    std::vector<zv::sim::FakeScsiNode> nodes;
    for (const zv::sim::LocalDevice& d : zv::sim::DefaultLocalMachine()) nodes.push_back(d.node);
    std::string err;
    if (!zv::sim::WriteFakeScsiTree(tmpl, nodes, true, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    const std::string t = tmpl;
    for (const zv::sim::FakeScsiNode& n : nodes) {
        const std::string cls = t + "/sys/class/scsi_generic/sg" + std::to_string(n.sg) + "/device/";
        std::string s = ReadAll(t + "/proc/scsi/sg/devices") + '\x1e' + ReadAll(t + "/proc/scsi/sg/device_strs") + '\x1e' +
                        ReadAll(cls + "vendor") + '\x1e' + ReadAll(cls + "state") + '\x1e' + ReadAll(cls + "type") + '\x1e' +
                        std::to_string(n.host) + ":0:" + std::to_string(n.target) + ":0" + '\x1e' + ReadAll(cls + "type") +
                        '\x1e' + ReadAll(cls + "model") + '\x1e' + ReadAll(cls + "rev") + '\x1e' + "21:" + std::to_string(n.sg) + "\n";
        Put(corpus + "/fuzz_sysfs", "sg" + std::to_string(n.sg), Bytes(s.begin(), s.end()));
    }
    std::string rm = std::string("rm -rf ") + tmpl;
    if (std::system(rm.c_str()) != 0) return 1;
    std::printf("%d frames\n", written);
    return 0;
}
