// Each handler's keys come from one table that its command-map entry points
// at: the tables are well formed, and, run through the router on a
// simulated controller, values outside a key's range never succeed, values
// at its bounds are never refused as out of range, and none wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "commands/cli_commands.h"
#include "zoo_scenarios.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Err;

namespace {

// A value a key's table accepts, for the keys a line must carry.
std::string ValidValue(const zv::ArgSpec& a) {
    switch (a.kind) {
    case zv::ArgKind::Int:
    case zv::ArgKind::List:
        return std::to_string(a.min > 0 ? a.min : 1);
    case zv::ArgKind::Choice:
        return a.choices[0];
    case zv::ArgKind::Number:
        return "1";
    case zv::ArgKind::Text:
        return "1";
    }
    return "1";
}

// A key with a range of its own (not only what an int holds).
bool Bounded(const zv::ArgSpec& a) {
    return a.kind == zv::ArgKind::Int && a.min > INT32_MIN && a.max < INT32_MAX;
}

// The line "category sub" with every key the row requires set to a valid
// value, and `key` set to `value`.
std::string LineWith(const char* category, const zv::SubCommand<zv::CKivlibCLI>& s, const zv::ArgSpec& key,
                     const std::string& value) {
    std::string line = std::string(category) + " " + s.name;
    for (size_t i = 0; i < s.args.count; ++i) {
        const zv::ArgSpec& a = s.args.specs[i];
        if (&a == &key) line += " " + std::string(a.key) + "=" + value;
        else if (a.missing) line += " " + std::string(a.key) + "=" + ValidValue(a);
    }
    return line;
}

// Where a key's range says less than its handler: "category sub key" (a
// trailing "*" matches any sub) and what is left out.
const struct {
    const char* rowKey;
    bool outside;   // values outside the range may still succeed
    bool bounds;    // values at the bounds may still be refused
} kLooserThanTheTable[] = {
    {"mail * evtlevel", true, false},      // read only on SAS controllers
    {"mail * noevtfor24h", true, false},   // read only on SAS controllers
    {"debug test enc", true, false},       // the developer test ignores both
    {"debug test drv", true, false},
    {"vsf create stripe", false, true},    // only the listed sizes
    {"vsf modify stripe", false, true},
    {"adsys specifichddspeed vendor", false, true},   // a byte's range, fewer values
    {"adsys specifichddspeed speed", false, true},
};

bool Looser(const char* category, const char* sub, const char* key, bool outside) {
    const std::string exact = std::string(category) + " " + sub + " " + key;
    const std::string any = std::string(category) + " * " + key;
    for (const auto& l : kLooserThanTheTable)
        if ((exact == l.rowKey || any == l.rowKey) && (outside ? l.outside : l.bounds)) return true;
    return false;
}

// Generated from the command map's own tables: a value one past either
// bound of a key's range, or a word that is no number, never succeeds (the
// handler may refuse another key first, or the controller the request, but
// the status is never 0 and no success is printed); a value at either bound
// is never refused with the key's own refusal line. Rows that name files
// are left out (they would write into the working folder).
TEST(ArgTables, EveryRangedKeyRefusesOutsideAndAcceptsItsBounds) {
    size_t checked = 0;
    for (const auto* c = zv::RaidCommandMap(); c->name; ++c) {
        for (const auto* s = c->subs; s->name; ++s) {
            if (s->args.Find("path")) continue;
            for (size_t i = 0; i < s->args.count; ++i) {
                const zv::ArgSpec& a = s->args.specs[i];
                if (!Bounded(a)) continue;
                const std::string refusal = Err(a.refusal ? a.refusal : "Invalid Parameter.");
                CliOnSim sim(zvtest::SataZoo(), true);
                ASSERT_TRUE(sim.ok()) << sim.error();
                for (const std::string& bad : Looser(c->name, s->name, a.key, true)
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>
                     {std::to_string(a.min - 1), std::to_string(a.max + 1), "x" + std::to_string(a.min)}) {
                    const std::string line = LineWith(c->name, *s, a, bad);
                    CliRun r = sim.Run(line);
                    EXPECT_NE(r.rc, 0) << line;
                    EXPECT_EQ(r.out.find(zvtest::kOk), std::string::npos) << line << "\n" << r.out;
                }
                for (int64_t good : {a.min, a.max}) {
                    // "Invalid Parameter." may come from any key.
                    if (!a.refusal || Looser(c->name, s->name, a.key, false)) break;
                    const std::string line = LineWith(c->name, *s, a, std::to_string(good));
                    CliRun r = sim.Run(line);
                    EXPECT_EQ(r.out.find(refusal), std::string::npos) << line << "\n" << r.out;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 50u);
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
