// The fcc commands request by request, on each setup layout a fibre-channel
// controller can have: every setup-data read or write asks for the
// controller's identity once (the layout follows from it), and nothing else
// does, so a command sends exactly one identify exchange per field read or
// write. A fresh session per command, as a one-shot run has: the layout is
// not known yet when the command starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "kivlib/fibre_records.h"
#include "kivlib/setup_records.h"
#include "proc.h"
#include "proto/protocol.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using namespace zv;

namespace {

// The shipped fibre-channel scenario (layout 1) moved to another layout:
// 128 volume sets give layout 3, or 2 when the scenario says so.
std::string FibreOnLayout(int layout) {
    std::string text = zvtest::ReadFile(zvtest::ScenarioPath("fibre"));
    const std::string from = "max_volumes = 16\n";
    const size_t at = text.find(from);
    if (at == std::string::npos) return "";
    if (layout == 2) text.replace(at, from.size(), "max_volumes = 128\nsetup_layout = 2\n");
    if (layout == 3) text.replace(at, from.size(), "max_volumes = 128\n");
    return text;
}

size_t Identifies(const std::vector<uint8_t>& codes) {
    size_t n = 0;
    for (uint8_t c : codes) n += c == CMD_IDENTIFY;
    return n;
}

std::string Codes(const std::vector<uint8_t>& codes) {
    std::string s;
    for (uint8_t c : codes) s += std::to_string(c) + " ";
    return s;
}

// The stored host name records of the controller (field 24 of `layout`).
std::vector<uint8_t> HostNameField(CliOnSim& sim, int layout) {
    CFieldInfo f;
    EXPECT_TRUE(gettablefieldinfo(layout, FLD_FIBRE_HOST_NAMES, &f));
    const std::vector<uint8_t> s = sim.server().Controller()->State().setup;
    if (f.offset < 0 || static_cast<size_t>(f.offset + f.length) > s.size()) return {};
    return std::vector<uint8_t>(s.begin() + f.offset, s.begin() + f.offset + f.length);
}

TEST(FccExchanges, OneIdentifyPerFieldReadOrWriteOnEveryLayout) {
    // The scenario holds two host names, and two filters on volume set 1.
    const struct {
        const char* line;
        int rc;
        size_t identifies;   // one per setup-data read or write
    } cases[] = {
        {"fcc nameinfo", 0, 1},               // the list
        {"fcc nameadd p=4", 0, 2},            // the list, the new record
        {"fcc namedel idx=1", 0, 3},          // the list, record 0 moved down, the end mark
        {"fcc filterinfo vol=1", 0, 3},       // the filters, the names once per filter
        {"fcc filteradd vol=1 wwn=2100000000000001", 0, 2},   // the filters, the new record
        {"fcc filterdel vol=1 idx=2", 0, 2},  // the filters, the end mark
    };
    for (int layout : {1, 2, 3}) {
        const std::string scenario = FibreOnLayout(layout);
        ASSERT_FALSE(scenario.empty());
        for (const auto& c : cases) {
            CliOnSim sim(scenario, true);
            ASSERT_TRUE(sim.ok()) << sim.error();
            sim.server().ResetCounts();
            const CliRun r = sim.Run(c.line);
            const std::vector<uint8_t> codes = sim.server().Requests();
            EXPECT_EQ(r.rc, c.rc) << "layout " << layout << ": " << c.line << "\n" << r.out;
            EXPECT_EQ(Identifies(codes), c.identifies)
                << "layout " << layout << ": " << c.line << "\nrequests: " << Codes(codes);
        }
    }
}

// nameadd p=N sets the eight name bytes and the flag byte after them to
// N + 16; the nickname is "nN" over spaces.
TEST(FccExchanges, NameAddFillsTheNameAndTheFlagByte) {
    for (int layout : {1, 3}) {
        CliOnSim sim(FibreOnLayout(layout), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        ASSERT_EQ(sim.Run("fcc nameadd p=4").rc, 0);
        const std::vector<uint8_t> field = HostNameField(sim, layout);
        ASSERT_GE(field.size(), 3u * kFibreHostNameBytes);
        const uint8_t* third = field.data() + 2 * kFibreHostNameBytes;   // after the scenario's two
        for (int i = 0; i < 9; ++i) EXPECT_EQ(third[i], 0x14) << "layout " << layout << " byte " << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(third + 9), 3), std::string("n4\0", 3));
        EXPECT_EQ(third[12], ' ');
        const CliRun r = sim.Run("fcc nameinfo");
        EXPECT_NE(r.out.find("3    1414141414141414    n4"), std::string::npos) << r.out;
    }
}

}  // namespace
