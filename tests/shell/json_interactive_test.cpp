// output=json in the shell: interactive mode after "set output=json" prints
// one document per command, one per line and no prompt; the SAS adapter's
// displays (its line in the list, its main help page) in both forms.
// Checked by tests/common/json_check.py (python3).
#include <cstdio>
#include <string>
#include <vector>

#include "capture.h"
#include "console/document.h"
#include "json_check.h"
#include "local_env.h"
#include "shell/cli.h"
#include "sim/sas_scenario.h"

namespace zv {
namespace test {
namespace {

class JsonShellTest : public ::testing::Test {
protected:
    JsonShellTest() : machine_(sim::DefaultLocalMachine()) {
        SetOutput(nullptr);
        g_cli.Reset();
        g_cli.GenerateCtrlMap();
        if (g_cli.GetCtrlCount() > 0) g_cli.SetCurrentSlot(0);
    }
    ~JsonShellTest() override {
        SetOutputForm(OutputForm::Text);
        g_cli.Reset();
    }
    // One command line in the text form, as its output reads.
    std::string Text(const char* line) {
        zvtest::CaptureOutput cap;
        g_cli.RunLine(line);
        return cap.Text();
    }
    // The same line in the JSON form: its document and result.
    std::string Json(const char* line, int* result) {
        SetOutputForm(OutputForm::Json);
        zvtest::CaptureStdout cap;
        *result = g_cli.RunLine(line);
        std::fflush(stdout);
        std::string out = cap.Text();
        SetOutputForm(OutputForm::Text);
        return out;
    }
    SimMachine machine_;
};

TEST_F(JsonShellTest, InteractiveDocumentsOnePerLineWithoutPrompt) {
    TempDir dir;
    const std::string in = dir.path() + "/stdin";
    ASSERT_TRUE(WriteText(in, "set output=json\nmain\nrsf info\nbogus\nset curctrl=3\nmain\nset -h\n"
                              "sys info\nset output=text\nexit\n"));
    ASSERT_TRUE(std::freopen(in.c_str(), "r", stdin));
    std::string out;
    int r;
    {
        zvtest::CaptureStdout cap;
        char prog[] = "zodiviz";
        char* argv[] = {prog, nullptr};
        r = g_cli.RunAsInteractiveMode(1, argv);
        std::fflush(stdout);
        out = cap.Text();
    }
    std::freopen("/dev/null", "r", stdin);
    EXPECT_EQ(r, -1);
    // The text form until set output=json has answered, then documents
    // until set output=text, then the prompt again.
    const std::string switched = "CLI> GuiErrMsg<0x00>: Success.\n\n";
    const size_t start = out.find(switched);
    ASSERT_NE(start, std::string::npos) << out;
    const size_t end = out.rfind("CLI> ");
    ASSERT_NE(end, std::string::npos);
    ASSERT_GT(end, start + switched.size()) << out;
    EXPECT_EQ(out.substr(end), "CLI> ");
    zvtest::JsonRun run;
    run.json = out.substr(start + switched.size(), end - start - switched.size());
    run.docs = 8;
    run.status = 0;   // of the last document: set output=text
    run.expect = {
        "0:command=[\"main\"]",
        "0:data.controllers.0.current=true",
        "1:data.raid_sets=[]",
        "1:controller.address=\"/dev/sg2\"",
        "2:result.code=254",
        "2:messages.0.text=\"Invalid Command.\"",
        "3:messages.0.text=\"Success.\"",
        "4:data.controllers.2.current=true",
        "4:data.controllers.2.type=\"SAS Adapter\"",
        "4:data.commands.5.command=\"enc\"",
        "5:data.help.4.line=\"None.       Parameter: <curctrl=xx>\"",
        "6:controller.kind=\"sas\"",
        "6:controller.model=\"KIV-6320\"",
        "6:result.code=0",
        "7:command=[\"set\",\"output=text\"]",
    };
    EXPECT_EQ(zvtest::CheckJson(run), "") << out;
}

// Both command sets' main pages, the list with the adapter's line, the set
// pages and the SAS adapter's displays: the document holds what the text
// shows.
TEST_F(JsonShellTest, DisplaysOfBothCommandSetsMatchTheirText) {
    struct Set {
        const char* select;
        std::vector<const char*> lines;
    } const sets[] = {
        {"set curctrl=1", {"main", "set -h", "rsf -h", "rsf info"}},
        {"set curctrl=3", {"main", "set -h", "sys info", "expander info", "pm info", "enclosure info", "sys -h"}},
    };
    for (const Set& set : sets) {
        for (const char* line : set.lines) {
            const char* select = set.select;
            ASSERT_EQ(0, g_cli.cmdParser(select));
            const std::string text = Text(line);
            int result = -99;
            zvtest::JsonRun run;
            run.json = Json(line, &result);
            run.status = result & 0xFF;
            run.text = &text;
            EXPECT_EQ(zvtest::CheckJson(run), "") << select << ", " << line << "\n" << text;
        }
    }
}

// The SAS adapter's displays with disks, port multipliers, expanders and
// enclosures behind it (the shipped SAS scenario).
TEST(JsonSasTest, AdapterDisplaysMatchTheirText) {
    SimMachine machine({sim::SasNode(0, 0)});
    sim::SasScenario sc;
    std::string err;
    ASSERT_TRUE(sim::LoadSasScenarioFile(std::string(ZV_SOURCE_DIR) + "/sim/scenarios/hba.scn", &sc, &err)) << err;
    sim::ApplySasScenario(sc, &machine.Sas(0)->Adapter());
    SetOutput(nullptr);
    g_cli.Reset();
    ASSERT_EQ(1, g_cli.GenerateCtrlMap());
    g_cli.SetCurrentSlot(0);
    // The disk pages show words of their own around the data (the parent's
    // kind, the supported speeds as flags, the capacity again in K): there
    // only the document's validity and its members are checked.
    struct Case {
        const char* line;
        bool compareText;
        std::vector<std::string> expect;
    } const cases[] = {
        {"sys info", true, {"data.adapter.device_id=25376"}},
        {"disk info", true, {}},
        {"disk info no=1", false, {"data.disk.parent_vendor_id=6523", "data.disk.capacity_gb=931.3"}},
        {"disk info no=8", false, {"data.disk.speed_6_0g=true", "data.disk.ncq_capable=false"}},
        {"disk smartdata no=3", true, {}},
        {"expander info", true, {}},
        {"expander info no=1", true, {}},
        {"pm info", true, {}},
        {"enclosure info", true, {}},
        {"enclosure info no=1", true, {}},
        {"hw info", true, {"data.enclosures.0.power_supplies.1.ok=false"}},
        {"event info", true, {}},
        // "Flash Size = N": the checker reads labels before ": " only.
        {"dbg flashinfo", false, {"data.flash_size_bytes=65536", "messages.0.kind=\"result\"", "messages.0.code=0"}},
        // Dumps: the record's bytes as data (the text's address line is not).
        {"dbg sdinfo id=5", false,
         {"data.targets.0.target=5", "data.targets.0.read_result=0", "data.targets.0.device_record.length_bytes=248"}},
        {"dbg sdinfo id=300", true, {"result.code=1"}},
        {"disk info no=99", true, {"result.code=18"}},
    };
    for (const Case& c : cases) {
        std::string text;
        {
            zvtest::CaptureOutput cap;
            g_cli.RunLine(c.line);
            text = cap.Text();
        }
        zvtest::JsonRun run;
        {
            SetOutputForm(OutputForm::Json);
            zvtest::CaptureStdout cap;
            run.status = g_cli.RunLine(c.line) & 0xFF;
            std::fflush(stdout);
            run.json = cap.Text();
            SetOutputForm(OutputForm::Text);
        }
        if (c.compareText) run.text = &text;
        run.expect = c.expect;
        EXPECT_EQ(zvtest::CheckJson(run), "") << c.line << "\n" << text;
    }
    g_cli.Reset();
}

}  // namespace
}  // namespace test
}  // namespace zv
