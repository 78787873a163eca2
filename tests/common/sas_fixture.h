// A SAS adapter command set bound through the real SAS pass-through
// transport to the simulated adapter (behind the SCSI platform seam), with
// the devices of a SAS scenario behind it; command lines run through the
// router with their output captured.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "commands/sas_commands.h"
#include "local_env.h"
#include "shell/cli.h"
#include "sim/sas_scenario.h"
#include "tool_texts.h"
#include "transport/passioctl_sas.h"

namespace zv {
namespace test {

// The path of a shipped scenario file.
inline std::string SasScenarioPath(const std::string& name) {
    return std::string(ZV_SOURCE_DIR) + "/sim/scenarios/" + name;
}

struct SasRun {
    int rc = -99;
    std::string out;
};

class SasOnSim {
public:
    // `scenario`: scenario text, or a shipped file name with fromFile.
    explicit SasOnSim(const std::string& scenario, bool fromFile = false) : machine_({sim::SasNode(0, 0)}) {
        drv_ = machine_.Sas(0);
        sim::SasScenario sc;
        std::string err;
        ok_ = fromFile ? sim::LoadSasScenarioFile(SasScenarioPath(scenario), &sc, &err)
                       : sim::ParseSasScenario(scenario, "test", &sc, &err);
        EXPECT_TRUE(ok_) << err;
        if (!ok_ || !drv_) return;
        sim::ApplySasScenario(sc, &drv_->Adapter());
        std::unique_ptr<LinuxPassIoctlSASInterface> t(new LinuxPassIoctlSASInterface());
        ok_ = t->init(0) && cli_.KivInitSession(t.release()) == 0;
        EXPECT_TRUE(ok_);
    }
    bool ok() const { return ok_; }

    SasRun Run(const std::string& line) {
        WordList words;
        SasRun r;
        if (!CCLI::SeparateToIndividualArgument(words, line.c_str())) return r;
        zvtest::CaptureOutput cap;
        r.rc = cli_.CmdRouter(words.count(), words.words());
        r.out = cap.Text();
        return r;
    }

    CKivlibCLISAS& cli() { return cli_; }
    sim::SimSasDriver& drv() { return *drv_; }
    sim::SimSasTopology& topo() { return drv_->Adapter().Topology(); }
    sim::SimSasAdapter& adapter() { return drv_->Adapter(); }

    // Data bytes (after the code) of the requests of one code so far, as far
    // as the driver message carried them; with fn >= 0 only those whose
    // first data byte is fn.
    std::vector<std::vector<uint8_t>> Requests(uint8_t code, int fn = -1) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : drv_->requests) {
            if (f.size() < 7 || f[5] != code) continue;
            std::vector<uint8_t> data(f.begin() + 6, f.end());
            const size_t declared = static_cast<size_t>(f[3] | (f[4] << 8)) - 1;
            if (data.size() > declared) data.resize(declared);   // the checksum
            if (fn >= 0 && (data.empty() || data[0] != fn)) continue;
            out.push_back(data);
        }
        return out;
    }
    void ClearRequests() { drv_->requests.clear(); }

private:
    SimMachine machine_;
    sim::SimSasDriver* drv_ = nullptr;
    CKivlibCLISAS cli_;
    bool ok_ = false;
};

}  // namespace test
}  // namespace zv
