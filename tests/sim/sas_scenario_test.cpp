// SAS scenario files: the shipped ones load, bad ones are refused whole with
// the file and line, and what a scenario says reaches the simulated adapter.
#include <gtest/gtest.h>

#include <string>

#include "proto/sas_protocol.h"
#include "sim/sas_scenario.h"

namespace zv {
namespace test {
namespace {

// The shipped file and the built-in default text must both parse, and the counts pin down the
// shape each one describes. A failed load prints the parser's error text through the streamed
// `err`.
TEST(SasScenario, ShippedAndDefaultScenariosLoad) {
    sim::SasScenario sc;
    std::string err;
    ASSERT_TRUE(sim::LoadSasScenarioFile(std::string(ZV_SOURCE_DIR) + "/sim/scenarios/hba.scn", &sc, &err)) << err;
    EXPECT_EQ(5u, sc.topology.disks.size());
    EXPECT_EQ(2u, sc.topology.expanders.size());
    // `at(5)` throws if there is no disk with key 5, so this also checks that entry exists even
    // though only five disks are defined.
    EXPECT_EQ(2u, sc.topology.disks.at(5).luns.size());
    EXPECT_EQ(4u, sc.topology.writePos) << "four events in the ring";
    EXPECT_EQ(0x2E0u, sc.adapter.configFlags);
    // The same `sc` is reused, so the expected counts (4 disks after the file's 5) assume the
    // parse replaces what the file load left behind.
    ASSERT_TRUE(sim::ParseSasScenario(sim::DefaultSasScenarioText(), "default", &sc, &err)) << err;
    EXPECT_EQ(4u, sc.topology.disks.size());
    EXPECT_EQ(1u, sc.topology.enclosures.size());

    // The scenario reaches the adapter, flash included.
    sim::SimSasAdapter adapter;
    // `flashSize` is set after parsing, so only `ApplySasScenario` can carry it to the adapter.
    // 4096 is a multiple of 512, which the `[adapter]` table case below requires.
    sc.adapter.flashSize = 4096;
    sim::ApplySasScenario(sc, &adapter);
    EXPECT_EQ(4096u, adapter.Flash().size());
    EXPECT_EQ(4u, adapter.Topology().disks.size());
}

TEST(SasScenario, BadFilesAreRefusedWithTheirLine) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[disk 128]\n", "t:1: [disk N] needs a target from 0 to 127"},
        {"[pm 143]\n", "t:1: [pm N] needs a target from 144 to 151"},
        {"[disk 1]\ncapacity = -3\n", "t:2: 'capacity' needs gigabytes above 0, not '-3'"},
        {"[disk 1]\nlink = 4\n", "t:2: 'link' needs 1, 2 or 3, not '4'"},
        {"[disk 1]\ncolour = red\n", "t:2: unknown key 'colour' in [disk]"},
        {"\n[disk 1]\npm = 144\n", "t:2: disk behind port multiplier 144, which is not defined"},
        {"[enclosure 128]\nslots = 2\n[disk 1]\nenclosure = 128\nslot = 2\n",
         "t:3: slot beyond the enclosure's slots"},
        {"[enclosure 128]\nslots = 2\n[disk 1]\nenclosure = 128\n[disk 2]\nenclosure = 128\n",
         "t:5: two disks in one place"},
        {"[enclosure 128]\nexpander = 137\n", "t:1: enclosure 128 behind an expander that is not defined"},
        {"[enclosure 128]\nfans = \"Fan:fast\"\n", "t:2: 'fans' needs a list of name:value, not 'Fan:fast'"},
        {"[fail]\nfn = 1\n", "t:1: a [fail] section needs 'code'"},
        {"[fail]\ncode = 0xF3\nstatus = AB\n", "t:3: 'status' needs one letter A to Z, not 'AB'"},
        {"[adapter]\nflash_size = 1000\n", "t:2: 'flash_size' needs a multiple of 512, not '1000'"},
        {"[event]\ntime = \"2024-13-01 00:00:00\"\n", "t:2: 'time' needs a time \"YYYY-MM-DD hh:mm:ss\", not '2024-13-01 00:00:00'"},
        {"[disk 1]\n[disk 1]\n", "t:2: section '[disk 1]' given twice"},
        {"model = x\n", "t:1: 'model' outside a section"},
    };
    // A fresh scenario and error string per case, so no case sees another's partial result.
    for (const auto& c : cases) {
        sim::SasScenario sc;
        std::string err;
        EXPECT_FALSE(sim::ParseSasScenario(c.text, "t", &sc, &err)) << c.text;
        EXPECT_EQ(c.error, err) << c.text;
    }
}

}  // namespace
}  // namespace test
}  // namespace zv
