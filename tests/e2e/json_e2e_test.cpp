// output=json end to end: the shipped binary of this build against simulated
// controllers on 127.0.0.1. Every display runs once in the text form and
// once in the JSON form; python3 (tests/common/json_check.py) parses the
// document strictly and checks it against the text of the same command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_check.h"
#include "proc.h"
#include "simhost.h"

namespace {

// One command line, the exit status both forms must return, and path=value checks on the JSON
// document, written as dotted member names with list indices, such as data.raid_sets.0.name.
struct Case {
    const char* line;
    int status;
    std::vector<std::string> expect;
};

class JsonE2E : public ::testing::Test {
protected:
    // Runs the line in both forms against `host` and checks the pair.
    void Check(zvtest::SimHost& host, const Case& c) {
        // The text run goes first; the JSON run uses the same arguments with output=json put in
        // front of them.
        std::vector<std::string> args = zvtest::ToolArgs(std::to_string(host.port()), c.line);
        zvtest::ProcResult text = zvtest::RunTool(args);
        args.insert(args.begin(), "output=json");
        zvtest::ProcResult json = zvtest::RunTool(args);
        // Both forms must end with the expected status; the output is attached so that a mismatch
        // shows what the tool printed.
        EXPECT_EQ(text.status, c.status) << c.line << "\n" << text.out;
        EXPECT_EQ(json.status, c.status) << c.line << "\n" << json.out;
        // Standard error of the JSON run must be empty: every case, refusals included, reports
        // through the document on standard output.
        EXPECT_EQ(json.err, "") << c.line;
        zvtest::JsonRun run;
        run.json = json.out;
        run.status = json.status;
        // Points at the local text output, which outlives the CheckJson call below; the checker
        // compares the document with this text.
        run.text = &text.out;
        run.expect = c.expect;
        // CheckJson returns an empty string when the document parses and every expectation holds,
        // and otherwise a description that becomes the failure message.
        EXPECT_EQ(zvtest::CheckJson(run), "") << c.line << "\ntext:\n" << text.out;
    }
};

TEST_F(JsonE2E, EveryDisplayOfTheSataController) {
    zvtest::SimHost host("sata");
    ASSERT_TRUE(host.ok()) << host.error();
    // An empty expectation list still has the document parsed and compared with the text; status
    // 18 goes with "No Such Device.", 254 with "Invalid Command.", and 1 with an error message and
    // an empty data object.
    const Case cases[] = {
        {"sys info", 0, {"data.system.memory_mb=512", "controller.kind=\"raid\"", "controller.transport=\"udp\""}},
        {"rsf info", 0, {"data.raid_sets.0.name=\"Raid Set # 000\"", "data.raid_sets.0.member_disks=4"}},
        {"rsf info raid=1", 0, {"data.raid_sets.0.member_disk_channels=\"1234\""}},
        {"vsf info", 0, {"data.volume_sets.1.scsi_lun=1", "data.volume_sets.0.capacity_gb=2000.0"}},
        {"vsf info vol=1", 0, {"data.volume_sets.0.stripe_size_kb=64", "data.volume_sets.0.tagged_queuing=true"}},
        {"disk info", 0, {"data.drives.4.usage=\"HotSpare[Global]\"", "data.drives.5.model_name=null"}},
        {"disk info drv=1", 0, {"data.drives.0.temperature_c=34", "data.drives.0.smart.5.value=null"}},
        {"disk info drv=10", 0, {"data.drives.0.device_state=\"FAILED\"", "data.drives.0.timeout_count=3"}},
        {"event info", 0, {}},
        {"hw info", 0, {}},
        {"main", 0, {"data.controllers.0.current=true", "data.commands.0.command=\"main\""}},
        {"rsf -h", 0, {"data.help.1.line=\"Sub-Command & Parameters Of [ rsf ]\""}},
        {"set -h", 0, {}},
        // Refusals, results and unknown words.
        {"rsf info raid=9", 18, {"messages.0.kind=\"result\"", "result.text=\"No Such Device.\""}},
        {"vsf delete", 1, {"messages.0.kind=\"error\"", "data={}"}},
        {"bogus words", 254, {"result.text=\"Invalid Command.\"", "command=[\"bogus\",\"words\"]"}},
    };
    // All cases share one simulator and run in the order listed.
    for (const Case& c : cases) Check(host, c);
}

TEST_F(JsonE2E, SasControllerDisplays) {
    zvtest::SimHost host("sas");
    ASSERT_TRUE(host.ok()) << host.error();
    const Case cases[] = {
        {"rsf info", 0, {"data.raid_sets.0.min_member_disk_gb=10000.8"}},
        {"disk info", 0, {"data.drives.8.enclosure=2", "data.drives.8.slot_name=\"Slot 1\""}},
        {"disk info drv=1", 0, {"data.drives.0.device_type=\"SAS\"", "data.drives.0.error_counters.19.value=0"}},
        {"hw info", 0, {}},
    };
    for (const Case& c : cases) Check(host, c);
}

// A bare interface-2 controller of the given model, platform and slot count with nine sensors: two
// fans, the second at 65535, four voltages, each a nominal value and a measured value_b in
// millivolts, and three temperatures.
std::string Controller(const std::string& model, int platform, int slots) {
    return "[controller]\ninterface = 2\nslots = " + std::to_string(slots) +
           "\nmax_raidsets = 2\nmax_volumes = 2\nmodel = " + model + "\nplatform = " + std::to_string(platform) +
           "\nbattery = 57\n"
           "[sensor]\nkind = fan\nvalue = 3100\n[sensor]\nkind = fan\nvalue = 65535\n"
           "[sensor]\nkind = voltage\nvalue = 12000\nvalue_b = 12160\n"
           "[sensor]\nkind = voltage\nvalue = 5000\nvalue_b = 4980\n"
           "[sensor]\nkind = voltage\nvalue = 3300\nvalue_b = 3310\n"
           "[sensor]\nkind = voltage\nvalue = 1500\nvalue_b = 1490\n"
           "[sensor]\nkind = temperature\nvalue = 48\n[sensor]\nkind = temperature\nvalue = 35\n"
           "[sensor]\nkind = temperature\nvalue = 36\n";
}

TEST_F(JsonE2E, NetworkAndFibreDisplays) {
    zvtest::SimHost host("fibre");
    ASSERT_TRUE(host.ok()) << host.error();
    const Case cases[] = {
        {"net info", 0, {"data.network.http_port=80", "data.network.mac_address=\"00-1B-4D-02-10-A0\""}},
        {"mail info", 0, {"data.mail.recipients.0.address=\"storage@example.com\"",
                          "data.mail.notification_for_no_event=true"}},
        {"snmp info", 0, {"data.snmp.traps.0.port=162", "data.snmp.event_notification.value=2"}},
        {"ntp info", 0, {"data.ntp.time_zone.value=26", "data.ntp.servers.0.ip=\"192.168.20.2\""}},
        {"fcc nameinfo", 0, {"data.host_names.1.wwn=\"210000E08B050505\""}},
        {"fcc filterinfo vol=1", 0, {"data.host_filters.1.mask=\"FFFFFFFFFFFFFF00\"",
                                     "data.host_filters.0.nickname=\"host-a\""}},
        {"fcc filterinfo vol=9", 18, {"result.text=\"No Such Device.\""}},
        {"snmp port1 p=65536", 1, {"messages.0.kind=\"error\""}},
        {"fcc -help", 0, {"data.help.0.line=\"Sub-Command & Parameters Of [ fcc ]\""}},
    };
    for (const Case& c : cases) Check(host, c);
}

TEST_F(JsonE2E, HardwareMonitorLayouts) {
    // Traced through the expectations: voltages of 5000 and 4980 show as nominal_v 5.0 and
    // measured_v 4.98, and the fan at 65535 shows as a null speed.
    struct Layout {
        std::string scenario;
        std::vector<std::string> expect;
    } const layouts[] = {
        {Controller("KIV-7514", 1, 8), {"data.cpu_temperature_c=48", "data.fans.1.speed_rpm=null"}},
        {Controller("KIV-1680", 2, 8), {"data.hdd_temperatures.2.temperature_c=36"}},
        {Controller("KIV-1231", 0, 8), {"data.voltages.1.nominal_v=5.0", "data.voltages.1.measured_v=4.98"}},
        {"[controller]\ninterface = 2\nslots = 5\nmodel = KIV-7310\n"
         "[sensor]\nkind = fan\nvalue = 2900\n"
         "[sensor]\nkind = voltage\nvalue = 12000\nvalue_b = 11950\n"
         "[sensor]\nkind = voltage\nvalue = 5000\nvalue_b = 5020\n"
         "[sensor]\nkind = voltage\nvalue = 3300\nvalue_b = 3310\n"
         "[sensor]\nkind = voltage\nvalue = 1500\nvalue_b = 1490\n"
         "[sensor]\nkind = temperature\nvalue = 51\n[sensor]\nkind = temperature\nvalue = 33\n",
         {"data.fan_speed_rpm=2900", "data.voltages.3.measured_v=1.49", "data.backplane_temperature_c=33"}},
    };
    // Each layout gets its own simulator, because the model and platform decide how hw info
    // arranges the same sensors, as cpu_temperature_c, hdd_temperatures or a single backplane
    // temperature.
    for (const Layout& l : layouts) {
        zvtest::SimHost host(l.scenario, true);
        ASSERT_TRUE(host.ok()) << host.error();
        // The command is always hw info; only the expectations change with the layout.
        Check(host, {"hw info", 0, l.expect});
    }
}

// Only setup layout 0 keeps the SNMP path; on the others the record's byte
// is fill, and the document says null (the text, as always, "NO").
TEST_F(JsonE2E, SnmpPathOnlyWhereTheLayoutKeepsIt) {
    // The string ends at "snmp_path = " so each case below completes the key with its own value.
    const std::string layout0 = "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\nethernet = 1\n"
                                "ip = 192.168.1.20\ninterface = 2\n[network]\ncommunity = public\nsnmp_path = ";
    // Path 4 reads as through_pci_inband true and path 0 as false; the fibre scenario's layout has
    // no path byte, so the path is null and the flag false.
    const struct {
        std::string scenario;
        std::vector<std::string> expect;
    } layouts[] = {
        {layout0 + "4\n", {"data.snmp.path=4", "data.snmp.through_pci_inband=true"}},
        {layout0 + "0\n", {"data.snmp.path=0", "data.snmp.through_pci_inband=false"}},
        {zvtest::ReadFile(zvtest::ScenarioPath("fibre")), {"data.snmp.path=null", "data.snmp.through_pci_inband=false"}},
    };
    for (const auto& l : layouts) {
        zvtest::SimHost host(l.scenario, true);
        ASSERT_TRUE(host.ok()) << host.error();
        Check(host, {"snmp info", 0, l.expect});
    }
}

// Names with terminal control and non-UTF-8 bytes: "?" in the text, escaped
// in the document.
TEST_F(JsonE2E, FirmwareTextsWithControlBytes) {
    // The names carry ESC and BEL, and the drive model a 0xFF byte, which is not valid UTF-8 on
    // its own.
    zvtest::SimHost host(
        "[controller]\ninterface = 2\nslots = 2\nmax_raidsets = 2\nmax_volumes = 2\nevent_capacity = 64\n"
        "[drive 0]\nmodel = \"Disk\x1b[2J\xff\"\ncapacity = 1953125000\n"
        "[raidset 0]\nname = \"Set\x07\x1b]0;x\"\nmembers = 0\n"
        "[event]\ncategory = raidset\ncode = 0\nname = \"Ev\x1b[31m\"\n",
        true);
    ASSERT_TRUE(host.ok()) << host.error();
    const Case cases[] = {
        {"rsf info", 0, {"data.raid_sets.0.name=\"Set\\u0007\\u001b]0;x\""}},
        {"disk info", 0, {"data.drives.0.model_name=\"Disk\\u001b[2J\\u00ff\""}},
        {"event info", 0, {"data.events.0.device=\"Ev\\u001b[31m\""}},
    };
    for (const Case& c : cases) Check(host, c);
    // The text form is run once more on its own to check exactly which bytes reach standard
    // output.
    zvtest::ProcResult text = zvtest::RunTool({"curctrl=127.0.0.1", host.portArg(), "rsf", "info"});
    EXPECT_NE(text.out.find("Set??]0;x"), std::string::npos) << text.out;
    // No raw escape byte may remain anywhere in the text output.
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
}

// A C1 control byte in a firmware text (0x9B is the 8-bit escape sequence
// introducer) reaches the text as "?", and the document escaped.
TEST_F(JsonE2E, FirmwareTextsWithC1ControlBytes) {
    // The literal is split after \x9b because a hex escape takes every hex digit that follows it,
    // and the "2" would otherwise join the escape.
    zvtest::SimHost host("[controller]\ninterface = 2\nslots = 2\nmax_raidsets = 2\nmax_volumes = 2\n"
                         "[drive 0]\nmodel = Disk\ncapacity = 1953125000\n"
                         "[raidset 0]\nname = \"C1\x9b" "2J\x85x\"\nmembers = 0\n",
                         true);
    ASSERT_TRUE(host.ok()) << host.error();
    Check(host, {"rsf info", 0, {"data.raid_sets.0.name=\"C1\\u009b2J\\u0085x\""}});
    zvtest::ProcResult text = zvtest::RunTool({"curctrl=127.0.0.1", host.portArg(), "rsf", "info"});
    // 0x9B and 0x85 each print as a single "?", with the letters around them kept.
    EXPECT_NE(text.out.find("C1?2J?x"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find('\x9b'), std::string::npos);
    EXPECT_EQ(text.out.find('\x85'), std::string::npos);
}

// A bad output= word is refused in the document of the command, which runs.
TEST_F(JsonE2E, OutputWordItself) {
    zvtest::SimHost host("sata");
    ASSERT_TRUE(host.ok()) << host.error();
    // The unknown output word comes first, ahead of the controller, the port and the command.
    zvtest::ProcResult r = zvtest::RunTool({"output=yaml", "curctrl=127.0.0.1", host.portArg(), "sys", "info"});
    EXPECT_EQ(r.status, 0);
    // The refusal must start the output at position 0, and the command's ordinary text display
    // still follows it.
    EXPECT_EQ(r.out.find("ErrMsg: Invalid Parameter.\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("The System Information"), std::string::npos) << r.out;
    r = zvtest::RunTool({"curctrl=127.0.0.1", host.portArg(), "OUTPUT=JSON"});   // keys are case-sensitive
    // 254 is the status the tool gives for an unknown command line, so the uppercase word is
    // treated as a command, not as the output key.
    EXPECT_EQ(r.status, 254) << r.out;
}

}  // namespace
