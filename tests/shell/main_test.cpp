// The program's entry: --version and --help, alone, answer before anything
// else; any other use of these words is an ordinary command line.
#include <gtest/gtest.h>

#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "console/document.h"
#include "proc.h"

using zvtest::RunTool;

namespace {

TEST(ProgramEntry, VersionLine) {
    auto r = RunTool({"--version"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    // The banner's version, the build's architecture, the project's revision.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex("zodiviz ([0-9.]+) \\((x86_64|i386), ([-A-Za-z0-9._+]+)\\)\n")))
        << r.out;
    EXPECT_EQ(zv::kToolVersion, m[1].str());
    EXPECT_EQ(std::string(ZV_EMULATOR).empty() ? "x86_64" : "i386", m[2].str());
}

TEST(ProgramEntry, HelpPointsToMainAndTheManual) {
    auto r = RunTool({"--help"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0u, r.out.find("usage: zodiviz\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("  main ")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("man zodiviz")) << r.out;
    // Not the banner: no controller was looked for.
    EXPECT_EQ(std::string::npos, r.out.find("Movra CLI")) << r.out;
}

// Anywhere else the words go to the command line as before: on a host
// without controllers the same answer as for any other command.
TEST(ProgramEntry, OtherUsesAreOrdinaryCommandLines) {
    using Args = std::vector<std::string>;
    const std::pair<Args, Args> pairs[] = {
        {{"--version", "x"}, {"--nosuch", "x"}},
        {{"sys", "--help"}, {"sys", "--nosuch"}},
        {{"--VERSION"}, {"--NOSUCH"}},
        {{"curctrl=1", "--help"}, {"curctrl=1", "--nosuch"}},
    };
    for (const auto& p : pairs) {
        auto a = RunTool(p.first), b = RunTool(p.second);
        EXPECT_EQ(b.status, a.status) << p.first[0];
        EXPECT_EQ(b.out, a.out) << p.first[0];
        EXPECT_EQ(std::string::npos, a.out.find("usage: zodiviz")) << a.out;
    }
}

}  // namespace
