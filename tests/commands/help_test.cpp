// Help pages of rsf, vsf, disk, event and hw: routing to them and the parts
// that depend on the controller. The whole pages are golden files
// (tests/golden/help/, checked by the HelpGolden tests).
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"
#include "help_scenarios.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Rule;

namespace {

// Returns true when part occurs anywhere in text, including when part is empty.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A category typed alone must print a page that starts with the header and a rule. Then each of
// the three help words must print that same output byte for byte, so every way to reach a page is
// checked against one reference.
TEST(Help, CategoryAloneAndBothHelpWordsShowTheSamePage) {
    CliOnSim sim("sata");
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        const char* category;
        // Width passed to Rule for the line under the header; it varies by category: 70 for rsf,
        // 79 for vsf and disk, 60 for event and hw.
        int rule;
    } cases[] = {{"rsf", 70}, {"vsf", 79}, {"disk", 79}, {"event", 60}, {"hw", 60}};
    for (const Case& c : cases) {
        const std::string cat = c.category;
        CliRun alone = sim.Run(cat);
        EXPECT_EQ(alone.rc, 0) << cat;
        // rfind starting at position 0 can only match at the very start, so a result of 0 means
        // the page begins with the header; text elsewhere on the page fails the check.
        EXPECT_EQ(alone.out.rfind("\nSub-Command & Parameters Of [ " + cat + " ]\nSub-Command Description\n" +
                                      Rule(c.rule), 0),
                  0u)
            << cat;
        // Each word carries its leading space, so cat + word gives lines such as "rsf -h".
        for (const char* word : {" -h", " -help", " ?"}) {
            CliRun r = sim.Run(cat + word);
            EXPECT_EQ(r.rc, 0) << cat << word;
            EXPECT_EQ(r.out, alone.out) << cat << word;
        }
    }
}

// SAS pages offer hot-spare scopes, with type and raid options and a second example. SATA pages
// show only the drive parameter.
TEST(Help, RsfHotSpareScopesOnlyOnSasControllers) {
    const std::string scopes =
        "createhs    Parameter: <drv=xx> \n"
        "                       [type=<0(Global)|\n"
        "                              1(Local To Specific RaidSet)|\n"
        "                              2(Local To Specific Enclosure)>]\n"
        "                       [raid=xx]\n"
        "            Fn: Create HotSpare Disk.\n"
        "            Ex: Set Disk#3 As Global HotSpare Disk.\n"
        "            Command: rsf createhs drv=3 [Enter]\n"
        "            Ex: Set Disk#3 As HotSpare Disk Dedicated For RaidSet#1\n"
        "            Command: rsf createhs drv=3 type=1 raid=1\n"
        "            Note: Default Type = Global\n"
        "\n";
    // The expected text ends with the start of the deletehs line, so the match also proves that
    // nothing sits between the two blocks.
    const std::string plain =
        "createhs    Parameter: <drv=xx> \n"
        "            Fn: Create HotSpare Disk.\n"
        "            Ex: Set Disk#3 As Global HotSpare Disk.\n"
        "            Command: rsf createhs drv=3 [Enter]\n"
        "\n"
        "deletehs    Parameter: <drv=xx>\n";
    CliOnSim sas("sas"), sata("sata");
    ASSERT_TRUE(sas.ok() && sata.ok());
    const std::string sasPage = sas.Run("rsf ?").out, sataPage = sata.Run("rsf ?").out;
    EXPECT_TRUE(Contains(sasPage, scopes));
    EXPECT_TRUE(Contains(sataPage, plain));
    // The type option must appear nowhere on the SATA page, not only in the createhs block.
    EXPECT_FALSE(Contains(sataPage, "[type=<"));
    // The page ends with its last block and the rule, without an empty line.
    const std::string tail = "            Command: rsf info raid=1 [Enter]\n" + Rule(70);
    EXPECT_EQ(sataPage.substr(sataPage.size() - tail.size()), tail);
}

TEST(Help, VsfComposite5060BlockOnlyWithSupport) {
    // A controller without composite support is compared with the SATA one, which has it.
    CliOnSim with("sata"), without(zvtest::kNoCompositeController, true);
    ASSERT_TRUE(with.ok() && without.ok()) << without.error();
    const std::string a = with.Run("vsf ?").out, b = without.Run("vsf ?").out;
    // The expected block ends with the delete line, so create5060 must be followed directly by
    // delete.
    const std::string block =
        "create5060  Parameter: <raid=xx> <capacity=xxx> <level=<30|50|60>> [ch=<0>]\n"
        "                       [id=<0~15>] [lun=<0~7>] [name=xxxx] [tag=<Y|N>]\n"
        "                       [cache=<Y|N>] [stripe=<4|8|16|32|64|128|256|512|1024>]\n"
        "                       [fginit=<Y|N>] [gt2tb=<64BIT|WIN>]\n"
        "            Fn: Create A VolumeSet.\n"
        "            Ex: Use RaidSet#1~2 To Create A VolumeSet, Capacity=10G, \n"
        "                RaidLevel=50, name=MyVol, Others Default.\n"
        "            Command: vsf create5060 raid=1,2 capacity=10 level=50\n"
        "\t                 name=MyVol[Enter]\n"
        "            Note: The Greater Two TB Volume Support Can Be 64BitLBA or \n"
        "                  4KByte For Windows, Default Capacity Will < 2TB.\n"
        "                  If No Capacity Assignment The CLI Will Automatically Use The\n"
        "                  Maximum Free Space\n"
        "\n"
        "delete      Parameter: <vol=xx>\n";
    EXPECT_TRUE(Contains(a, block));
    EXPECT_FALSE(Contains(b, "create5060"));
    // Both pages share the delete line, so the pages may differ in length only by the block
    // without that line; any other added or missing text would change the difference.
    EXPECT_EQ(a.size() - b.size(), block.size() - std::string("delete      Parameter: <vol=xx>\n").size());
    // scheck runs straight into info.
    EXPECT_TRUE(Contains(a, "            Command: scheck scheduler=2 idle=4\ninfo        Parameter: [vol=<xxx>].\n"));
}

TEST(Help, DiskTestBlocksOnlyOffSasControllers) {
    CliOnSim sas("sas"), sata("sata");
    ASSERT_TRUE(sas.ok() && sata.ok());
    const std::string sasPage = sas.Run("disk ?").out, sataPage = sata.Run("disk ?").out;
    // The info block ends with one empty line. On SAS it is followed directly by the rule. On SATA
    // a second newline comes before dctest, which makes two empty lines.
    const std::string infoEnd = "            Command: disk info drv=1 [Enter]\n\n";
    EXPECT_TRUE(Contains(sasPage, infoEnd + Rule(79)));
    EXPECT_FALSE(Contains(sasPage, "rwtest"));
    EXPECT_TRUE(Contains(sataPage, infoEnd + "\ndctest      Parameter: <drv=xx>.\n"));
    // The percentages of the read/write test are shown with one "%".
    EXPECT_TRUE(Contains(sataPage,
                         "rwtest      Parameter: <drv=xx> [p=<1~100>].\n"
                         "            Fn: Perform A Vendor Specific Read/Write Test.\n"
                         "            Ex: Perform A 20% Read/Write Test On Disk#1~4.\n"
                         "            Command: disk rwtest drv=1~4 p=20 [Enter]\n"
                         "            Note: Default Percentage=10%.\n\n"));
    // On SATA, checkrwtest closes the page: its empty line comes right before the rule.
    EXPECT_TRUE(Contains(sataPage, "            Command: disk checkrwtest drv=1~4 [Enter]\n\n" + Rule(79)));
}

}  // namespace
