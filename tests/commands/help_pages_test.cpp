// Help pages the one-shot binary cannot show, compared byte for byte with
// their golden files under tests/golden/help/ (scripts/update_golden.sh
// regenerates them): the pages of extended help (set helpex=on, a word of
// the interactive shell) and the SAS adapter's pages, both through the real
// router on simulated controllers. Then the pages against the command maps:
// every key a row's argument table reads appears on its category's page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cli_fixture.h"
#include "commands/cli_commands.h"
#include "commands/sas_commands.h"
#include "console/output.h"
#include "golden.h"
#include "help_scenarios.h"
#include "sas_fixture.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::CompareGolden;

namespace {

// With extended help on, the settings pages grow the advanced entries; a
// sub-command of adsys given a help word shows the sys page.
TEST(HelpGolden, ExtendedHelpPages) {
    const struct {
        int interfaceType;
        const char* line;
        const char* file;
    } cases[] = {
        {1, "sys -h", "interface1_sys"},
        {2, "sys -help", "interface2_sys"},
        {3, "adsys tler -h", "interface3_adsys_tler"},
        {2, "adsys", "interface2_adsys"},
        {3, "adsys ?", "interface3_adsys"},
        {2, "hddpwr tlowrpmmode -help", "interface2_hddpwr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + ", interface " + std::to_string(c.interfaceType));
        CliOnSim sim(zvtest::BareController(c.interfaceType), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        zv::gHelpEx = 1;
        const CliRun r = sim.Run(c.line);
        zv::gHelpEx = 0;
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(CompareGolden(std::string("help/extended/") + c.file + ".txt", r.out), "");
    }
}

// Every category but test has a page, and "?" reaches each (dbg knows no
// -h or -help).
TEST(HelpGolden, SasAdapterPages) {
    zv::test::SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    for (const zv::CommandCategory<zv::CKivlibCLISAS>* c = zv::SasCommandMap(); c->name; ++c) {
        SCOPED_TRACE(c->name);
        const zv::test::SasRun r = sim.Run(std::string(c->name) + " ?");
        if (std::strcmp(c->name, "test") == 0) {
            EXPECT_EQ(r.rc, -2);   // not routed: the shell then says so
            EXPECT_EQ(r.out, "");
            continue;
        }
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(CompareGolden(std::string("help/sas_adapter/") + c->name + ".txt", r.out), "");
    }
}

// Every page a RAID category shows, on any controller, with or without
// extended help: the golden files of the category joined.
std::string RaidPages(const std::string& category) {
    std::string all;
    for (const char* folder : {"sata", "sas", "interface1", "interface2", "interface3", "no_composite"})
        all += zvtest::ReadFile(zvtest::GoldenPath(std::string("help/") + folder + "/" + category + ".txt"));
    for (const char* file : {"interface1_sys", "interface2_sys", "interface3_adsys_tler", "interface2_adsys",
                             "interface3_adsys", "interface2_hddpwr"}) {
        const std::string page = zvtest::ReadFile(zvtest::GoldenPath(std::string("help/extended/") + file + ".txt"));
        if (page.find("Of [ " + category + " ]") != std::string::npos) all += page;
    }
    return all;
}

// Keys that rows read but the pages, as the tool has always printed them,
// never show as "key=": the disk speed a modify also takes, the event
// filter the mail recipients also take (their page shows evtlevel and
// noevtfor24h only as entries of their own), and the nickname's p= alias.
// Each entry must stay true: a page that starts to show one fails too.
const char* const kKeysNotOnPages[] = {
    "disk modify speed",      "mail mailto1 evtlevel", "mail mailto1 noevtfor24h", "mail mailto2 evtlevel",
    "mail mailto2 noevtfor24h", "mail mailto3 evtlevel", "mail mailto3 noevtfor24h", "mail mailto4 evtlevel",
    "mail mailto4 noevtfor24h", "fcc nameadd p",
};

bool NotOnPage(const std::string& rowKey, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (rowKey == list[i]) return true;
    return false;
}

// Each key of each row appears on the category's page as "key=", but for
// the listed ones. A category without a page (the adapter's test) has no
// keys to show.
template <class T>
void ExpectKeysOnPages(const zv::CommandCategory<T>* map, std::string (*pages)(const std::string&),
                       const char* const* notOnPages = nullptr, size_t nNot = 0) {
    size_t missing = 0;
    for (const zv::CommandCategory<T>* c = map; c->name; ++c) {
        const std::string page = pages(c->name);
        for (const zv::SubCommand<T>* s = c->subs; s->name; ++s) {
            for (size_t i = 0; i < s->args.count; ++i) {
                const std::string key = s->args.specs[i].key;
                const std::string rowKey = std::string(c->name) + " " + s->name + " " + key;
                const bool shown = page.find(key + "=") != std::string::npos;
                if (NotOnPage(rowKey, notOnPages, nNot)) {
                    EXPECT_FALSE(shown) << rowKey << " is on its page now: drop it from the list";
                    ++missing;
                } else {
                    EXPECT_TRUE(shown) << rowKey << ": the key is not on the help page";
                }
            }
        }
    }
    EXPECT_EQ(missing, nNot) << "an entry of the list names no key of any row";
}

TEST(HelpPages, EveryKeyOfARaidRowIsOnItsPage) {
    ExpectKeysOnPages(zv::RaidCommandMap(), RaidPages, kKeysNotOnPages,
                      sizeof kKeysNotOnPages / sizeof kKeysNotOnPages[0]);
}

std::string SasPage(const std::string& category) {
    return zvtest::ReadFile(zvtest::GoldenPath("help/sas_adapter/" + category + ".txt"));
}

TEST(HelpPages, EveryKeyOfASasRowIsOnItsPage) { ExpectKeysOnPages(zv::SasCommandMap(), SasPage); }

}  // namespace
