// The SAS driver stand-in's fault rules, seen through the real SAS
// pass-through transport and the SAS library: what each rule makes of one
// adapter-information exchange, that polls of a request in flight are not
// new requests, and how rules are aimed.
#include <cstring>
#include <string>

#include "sas_fixture.h"

namespace zv {
namespace test {
namespace {

struct RuleCase {
    const char* rule;
    uint32_t result;      // of SASGetHBAInfo with the rule on it
    bool nextAnswered;    // the following request is answered again
};

class SasDriverFaultTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SasDriverFaultTest, OneExchange) {
    const RuleCase& c = GetParam();
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    std::string err;
    ASSERT_TRUE(sim.drv().Faults().Add(std::string(c.rule) + ",count=1", &err)) << err;
    _Adapter_Info info;
    std::memset(&info, 0, sizeof info);
    EXPECT_EQ(c.result, sim.cli().SASGetHBAInfo(&info)) << c.rule;
    // However often the transport polled, the adapter was handed one request.
    EXPECT_EQ(1u, sim.drv().taken.size()) << c.rule;
    if (c.result == KIV_OK) {
        EXPECT_EQ(0x6320, info.deviceId.get()) << c.rule;
    }

    _Adapter_Config cfg;
    std::memset(&cfg, 0, sizeof cfg);
    EXPECT_EQ(c.nextAnswered ? KIV_OK : KIV_ERR_RECV_TIMEOUT, sim.cli().SASGetHBAConfig(&cfg)) << c.rule;
    EXPECT_EQ(2u, sim.drv().taken.size()) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SasDriverFaultTest,
    ::testing::Values(RuleCase{"drop", KIV_ERR_RECV_TIMEOUT, true},
                      RuleCase{"delay=1", KIV_OK, true},
                      RuleCase{"dup", KIV_OK, true},
                      RuleCase{"garbage=40", KIV_OK, true},
                      RuleCase{"badsum", KIV_ERR_INVALID_DATA, true},
                      RuleCase{"truncate=6", KIV_ERR_RECV_TIMEOUT, true},
                      RuleCase{"oversize", KIV_ERR_READ_MEDIA, true},
                      RuleCase{"noise=300", KIV_ERR_INVALID_DATA, true},
                      RuleCase{"status=F", 'F', true},
                      RuleCase{"status=M", KIV_ERR_PASSWORD_REQUIRED, true},
                      RuleCase{"silence", KIV_ERR_RECV_TIMEOUT, false},
                      RuleCase{"reset", KIV_ERR_RECV_TIMEOUT, true},
                      RuleCase{"drv=136", KIV_ERR_CTRL_FAILED, true},
                      RuleCase{"drv=6", KIV_ERR_CHECK_CONDITION, true},
                      RuleCase{"drv=2", KIV_ERR_UNKNOWN_STATUS, true},
                      RuleCase{"hosterr", KIV_ERR_UNKNOWN_STATUS, true},
                      RuleCase{"ioctl", KIV_ERR_UNKNOWN_STATUS, true}),
    [](const ::testing::TestParamInfo<RuleCase>& i) {
        std::string n = i.param.rule;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SasDriverFault, CheckConditionStillDeliversTheReply) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    std::string err;
    ASSERT_TRUE(sim.drv().Faults().Add("drv=6,count=1", &err)) << err;
    _Adapter_Info info;
    std::memset(&info, 0, sizeof info);
    EXPECT_EQ(KIV_ERR_CHECK_CONDITION, sim.cli().SASGetHBAInfo(&info));
    EXPECT_EQ(0x6320, info.deviceId.get());
}

TEST(SasDriverFault, ResetCountsARestartAndLosesOnlyItsRequest) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    std::string err;
    ASSERT_TRUE(sim.drv().Faults().Add("reset,code=240,fn=3,count=1", &err)) << err;
    _Adapter_Config cfg;
    std::memset(&cfg, 0, sizeof cfg);
    ASSERT_EQ(KIV_OK, sim.cli().SASGetHBAConfig(&cfg));
    const uint32_t before = sim.adapter().State().configFlags;
    cfg.flags = before ^ kHbaCfgNcq;
    EXPECT_EQ(KIV_ERR_RECV_TIMEOUT, sim.cli().SASSetHBAConfig(&cfg));
    EXPECT_EQ(1, sim.drv().restarts);
    EXPECT_EQ(before, sim.adapter().State().configFlags);   // the write was not carried out
    // The same frame again at once is still a poll for the lost request; after
    // another request it is a new one.
    EXPECT_EQ(KIV_ERR_RECV_TIMEOUT, sim.cli().SASSetHBAConfig(&cfg));
    _Adapter_Config now;
    ASSERT_EQ(KIV_OK, sim.cli().SASGetHBAConfig(&now));
    EXPECT_EQ(before, now.flags.get());
    EXPECT_EQ(KIV_OK, sim.cli().SASSetHBAConfig(&cfg));
    EXPECT_EQ(before ^ kHbaCfgNcq, sim.adapter().State().configFlags);
}

// fn= and after= aim a rule at one request among several of one code.
TEST(SasDriverFault, RulesAimAtAFunctionAndALaterRequest) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    std::string err;
    ASSERT_TRUE(sim.drv().Faults().Add("status=G,code=240,fn=2,after=1,count=1", &err)) << err;
    _Adapter_Info info;
    _Adapter_Config cfg;
    std::memset(&info, 0, sizeof info);
    std::memset(&cfg, 0, sizeof cfg);
    EXPECT_EQ(KIV_OK, sim.cli().SASGetHBAConfig(&cfg));   // the first function-2 request passes
    EXPECT_EQ(KIV_OK, sim.cli().SASGetHBAInfo(&info));    // function 1 is not aimed at
    EXPECT_EQ(static_cast<uint32_t>('G'), sim.cli().SASGetHBAConfig(&cfg));
    EXPECT_EQ(KIV_OK, sim.cli().SASGetHBAConfig(&cfg));   // the rule is used up
    EXPECT_EQ(0u, sim.drv().Faults().Size());
}

TEST(SasDriverFault, RuleTextKeepsTheFunction) {
    sim::FaultRule r;
    std::string err;
    ASSERT_TRUE(sim::ParseFaultRule("ioctl,code=243,fn=2,after=3", &r, &err)) << err;
    EXPECT_EQ("ioctl,code=243,fn=2,after=3", sim::FaultRuleText(r));
    EXPECT_FALSE(sim::ParseFaultRule("drop,fn=256", &r, &err));
    EXPECT_FALSE(sim::ParseFaultRule("ioctl=5", &r, &err));
}

}  // namespace
}  // namespace test
}  // namespace zv
