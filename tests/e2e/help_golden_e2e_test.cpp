// Help pages as the shipped binary of this build prints them, one-shot
// against simulated controllers on 127.0.0.1, in the text form and in the
// JSON form, compared byte for byte with the golden files under
// tests/golden/help/ (scripts/update_golden.sh regenerates them). Which
// entries a page shows depends on the controller's interface type and on
// its features, so the pages are kept per controller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "help_scenarios.h"
#include "proc.h"
#include "simhost.h"

using zvtest::BareController;
using zvtest::CompareGolden;
using zvtest::ProcResult;
using zvtest::RunTool;
using zvtest::SimHost;
using zvtest::ToolArgs;

namespace {

const char* const kRaidCategories[] = {"rsf", "vsf",  "disk", "net",  "sys", "adsys", "hddpwr",
                                       "event", "hw", "mail", "snmp", "ntp", "fcc",   "debug"};

// The JSON document names the controller's address, whose port changes
// from run to run: the golden files hold PORT in its place.
std::string WithoutPort(std::string s, uint16_t port) {
    const std::string p = "127.0.0.1:" + std::to_string(port);
    for (size_t at; (at = s.find(p)) != std::string::npos;) s.replace(at, p.size(), "127.0.0.1:PORT");
    return s;
}

// Runs `line` one-shot against `host` in both forms and compares each with
// its golden file, help/<folder>/<name>.txt and .json.
// A page that is refused (a controller without a network port has no
// network pages) is kept with its refusal, and `status` is 1.
void CheckPage(SimHost& host, const std::string& folder, const std::string& name, const std::string& line,
               int status = 0) {
    SCOPED_TRACE(folder + ": " + line);
    std::vector<std::string> args = ToolArgs(std::to_string(host.port()), line);
    ProcResult text = RunTool(args);
    EXPECT_EQ(text.status, status);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(CompareGolden("help/" + folder + "/" + name + ".txt", text.out), "");
    args.insert(args.begin(), "output=json");
    ProcResult json = RunTool(args);
    EXPECT_EQ(json.status, status);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(CompareGolden("help/" + folder + "/" + name + ".json", WithoutPort(json.out, host.port())), "");
}

// The SATA controller has a network port, the SAS one none.
TEST(HelpGolden, EveryRaidCategoryOnTheShippedControllers) {
    for (const char* scenario : {"sata", "sas"}) {
        SimHost host(scenario);
        ASSERT_TRUE(host.ok()) << host.error();
        const bool nic = std::string(scenario) == "sata";
        for (const char* category : kRaidCategories) {
            const bool needsNic = std::strcmp(category, "net") == 0 || std::strcmp(category, "mail") == 0 ||
                                  std::strcmp(category, "ntp") == 0;
            CheckPage(host, scenario, category, std::string(category) + " -h", needsNic && !nic ? 1 : 0);
        }
    }
}

// The settings pages by interface type, reached by each help word and by a
// category alone.
TEST(HelpGolden, SettingsPagesByInterfaceType) {
    const struct {
        int interfaceType;
        const char* name;
        const char* line;
    } cases[] = {
        {1, "sys", "sys -h"},    {2, "sys", "sys"},         {3, "sys", "sys ?"},        {1, "adsys", "adsys -help"},
        {2, "adsys", "adsys"},   {3, "adsys", "adsys -h"},  {1, "hddpwr", "hddpwr ?"}, {3, "hddpwr", "hddpwr"},
    };
    for (const auto& c : cases) {
        SimHost host(BareController(c.interfaceType), true);
        ASSERT_TRUE(host.ok()) << host.error();
        CheckPage(host, "interface" + std::to_string(c.interfaceType), c.name, c.line);
    }
}

TEST(HelpGolden, FccOnAFibreController) {
    SimHost host("fibre");
    ASSERT_TRUE(host.ok()) << host.error();
    CheckPage(host, "fibre", "fcc", "fcc ?");
}

TEST(HelpGolden, VsfWithoutCompositeVolumes) {
    SimHost host(zvtest::kNoCompositeController, true);
    ASSERT_TRUE(host.ok()) << host.error();
    CheckPage(host, "no_composite", "vsf", "vsf ?");
}

// The shell's own page needs no controller.
TEST(HelpGolden, SetWithoutController) {
    ProcResult r = RunTool({"set", "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(CompareGolden("help/no_controller/set.txt", r.out), "");
    r = RunTool({"output=json", "set", "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(CompareGolden("help/no_controller/set.json", r.out), "");
}

}  // namespace
