// A short run of the soak (scripts/soak.py): one interactive session of the
// shipped tool, 200 mixed commands in both output forms through the driver
// pass-through and over UDP; resident memory and open descriptors after the
// last batch must be those after the first. The full soak runs 10,000
// commands per transport outside this suite (docs/reliability.md). Needs
// root and a native run, as zodiviz-sgsim does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "proc.h"

namespace {

TEST(SoakSmoke, TwoHundredCommandsPerTransportLeaveNothingBehind) {
#ifndef ZV_SGSIM_PATH
    GTEST_SKIP() << "zodiviz-sgsim is not built";
#else
    if (std::string(ZV_EMULATOR).size() > 0) GTEST_SKIP() << "the emulated build cannot pass SG_IO";
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
    std::vector<std::string> args = {"python3",      std::string(ZV_SOURCE_DIR) + "/scripts/soak.py",
                                     "--commands",   "200",
                                     "--tool",       ZV_TOOL_PATH,
                                     "--sgsim",      ZV_SGSIM_PATH,
                                     "--sim",        ZV_SIM_PATH};
#ifdef ZV_SANITIZED_BUILD
    // The sanitizer keeps freed blocks in quarantine, so resident memory
    // grows by design; descriptors and results are still checked.
    args.insert(args.end(), {"--rss-slack", "1048576"});
#endif
    const zvtest::ProcResult r = zvtest::RunHostProgram("/usr/bin/env", args, "", 60000);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("soak: held\n"), std::string::npos) << r.out << r.err;
#endif
}

}  // namespace
