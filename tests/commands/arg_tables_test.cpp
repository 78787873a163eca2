// Each handler's keys come from one table that its command-map entry points
// at; values that do not fit a key's range are refused, never wrapped.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "commands/cli_commands.h"
#include "zoo_scenarios.h"

using zvtest::CliOnSim;
using zvtest::CliRun;

namespace {

std::string Err(const std::string& text) { return "ErrMsg: " + text + "\n"; }

// The keys listed by the map entry "category sub".
std::vector<std::string> MapKeys(const char* category, const char* sub) {
    zv::CKivlibCLI cli;
    std::vector<std::string> keys;
    for (const auto* c = cli.GetCommandMap(); c->name; ++c) {
        if (std::strcmp(c->name, category) != 0) continue;
        for (const auto* s = c->subs; s->name; ++s) {
            if (std::strcmp(s->name, sub) != 0) continue;
            for (size_t i = 0; i < s->args.count; ++i) keys.push_back(s->args.specs[i].key);
        }
    }
    return keys;
}

TEST(ArgTables, MapEntriesListTheKeysTheirHandlersRead) {
    using V = std::vector<std::string>;
    EXPECT_EQ(MapKeys("rsf", "create"), (V{"drv", "mode", "name"}));
    EXPECT_EQ(MapKeys("rsf", "expand"), (V{"raid", "drv", "vol", "newlevel", "newstripe"}));
    EXPECT_EQ(MapKeys("rsf", "createhs"), (V{"drv", "type", "raid"}));
    EXPECT_EQ(MapKeys("vsf", "modify"),
              (V{"vol", "level", "name", "stripe", "ch", "id", "lun", "tag", "cache", "capacity"}));
    EXPECT_EQ(MapKeys("vsf", "scheck"), (V{"scheduler", "idle", "scrubbadblock", "recomputeparity"}));
    EXPECT_EQ(MapKeys("disk", "modify"), (V{"drv", "ch", "id", "lun", "tag", "cache", "speed"}));
    EXPECT_EQ(MapKeys("disk", "identify"), (V{"drv", "enc"}));
    EXPECT_EQ(MapKeys("event", "info"), V{});
}

TEST(ArgTables, EveryTableIsWellFormed) {
    zv::CKivlibCLI cli;
    for (const auto* c = cli.GetCommandMap(); c->name; ++c) {
        for (const auto* s = c->subs; s->name; ++s) {
            std::set<std::string> seen;
            for (size_t i = 0; i < s->args.count; ++i) {
                const zv::ArgSpec& a = s->args.specs[i];
                ASSERT_NE(a.key, nullptr) << c->name << " " << s->name;
                EXPECT_TRUE(seen.insert(a.key).second) << c->name << " " << s->name << ": " << a.key << " twice";
                if (a.kind == zv::ArgKind::Choice) {
                    EXPECT_TRUE(a.choices && a.choices[0]) << c->name << " " << s->name << ": " << a.key;
                }
                EXPECT_LE(a.min, a.max) << c->name << " " << s->name << ": " << a.key;
            }
        }
    }
}

// A number beyond 32 bits used to wrap into the range (4294967296 read as
// 0, a valid channel); a key with a range refuses it with its own line.
TEST(ArgTables, ValuesOutsideTheirRangeAreRefusedNotWrapped) {
    CliOnSim sim(zvtest::SataZoo(), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        const char* line;
        std::string out;
    } const cases[] = {
        {"vsf modify vol=1 ch=4294967296", Err("Unsupported SCSI Channel")},
        {"vsf create raid=1 level=5 id=4294967296", Err("Unsupported SCSI ID")},
        {"disk create drv=11 lun=4294967297", Err("Unsupported SCSI LUN")},
        {"disk create drv=11 tag=Yes", Err("\"tag\" Value Should Be \"Y\" Or \"N\"")},
        {"rsf create drv=11 mode=4294967297", Err("Invalid Parameter")},
        {"rsf createhs drv=11 type=4294967296", Err("Invalid Type")},
        {"vsf scheck scheduler=4294967298", Err("Invalid scheduler")},
        {"vsf scheck scheduler=1 idle=4294967297", Err("Invalid idle")},
        {"vsf create raid=1 level=5 entype=4294967297", Err("Unsupported Encryption Type")},
        {"vsf create raid=1 level=5 stripe=4294967360", Err("Unsupported Stripe Size")},
        {"rsf info raid=4294967297", Err("Invalid Parameter.")},
        {"vsf info vol=4294967297", Err("Invalid Parameter.")},
        {"disk info drv=4294967297", Err("Invalid Parameter.")},
    };
    const uint64_t before = sim.server().Served(96) + sim.server().Served(97) + sim.server().Served(80);
    for (const Case& c : cases) {
        CliRun r = sim.Run(c.line);
        EXPECT_EQ(r.rc, 1) << c.line;
        EXPECT_EQ(r.out, c.out) << c.line;
    }
    EXPECT_EQ(sim.server().Served(96) + sim.server().Served(97) + sim.server().Served(80), before);
}

}  // namespace
