// The describe functions on records whose texts hold terminal control and
// non-UTF-8 bytes: the text form shows "?" for every control byte, the JSON
// form is valid and escapes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/views.h"
#include "console/json.h"
#include "json_check.h"

using namespace zv;

namespace {

// Fills a firmware text field with an escape sequence, a bell, DEL and a
// byte that is not UTF-8.
template <size_t N>
void Hostile(uint8_t (&field)[N]) {
    // 'E', ESC "[2J", BEL, DEL, 0xFF and a carriage return: eight bytes, without the terminating
    // NUL.
    const char bytes[] = "E\x1b[2J\x07\x7f\xff\x0d";
    std::memset(field, 0, N);
    // Copies at most N bytes, so a field shorter than eight keeps no terminator; the memset zeroes
    // whatever follows the copy.
    std::memcpy(field, bytes, N < sizeof bytes - 1 ? N : sizeof bytes - 1);
}

// RenderJsonMembers writes members only, so they are wrapped in an object to give the checker a
// whole JSON value.
std::string Json(const View& v) {
    JsonWriter w;
    w.BeginObject();
    RenderJsonMembers(v, w, nullptr);
    w.EndObject();
    return w.str();
}

// No byte below 0x20 but the line ends, and no DEL.
void ExpectTerminalSafe(const std::string& text, const char* what) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Newline is the only control byte allowed, so the carriage return from Hostile must be
        // replaced too.
        EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7F) << what << ": byte " << int(c) << " at " << i << "\n"
                                                           << text;
    }
}

void Check(const View& v, const char* what) {
    const std::string text = RenderText(v);
    ExpectTerminalSafe(text, what);
    // ESC, BEL and DEL each show as "?"; the 0xFF and CR after them are covered only by the byte
    // scan above.
    EXPECT_NE(text.find("E?[2J??"), std::string::npos) << what << "\n" << text;
    const std::string json = Json(v);
    EXPECT_EQ(zvtest::CheckJsonValue(json), "") << what;
    EXPECT_NE(json.find("E\\u001b[2J\\u0007\\u007f\\u00ff"), std::string::npos) << what << "\n" << json;
}

TEST(Views, FirmwareTextsInEveryDisplay) {
    sSYSTEM_INFO sys{};
    Hostile(sys.firmwareVersion);
    Hostile(sys.controllerName);
    Check(DescribeSysInfo(sys), "sys info");

    // Raid sets and drives are checked for all four combinations of detailed and sas; volume sets
    // only vary detailed.
    for (bool detailed : {false, true}) {
        for (bool sas : {false, true}) {
            RaidSetDisplay r;
            r.detailed = detailed;
            r.sas = sas;
            r.sets.resize(1);
            Hostile(r.sets[0].set.raidSetName);
            Check(DescribeRaidSetInfo(r), "rsf info");

            DriveDisplay d;
            d.detailed = detailed;
            d.sas = sas;
            d.drives.resize(1);
            d.drives[0].drv.driveState = DS_FREE;
            Hostile(d.drives[0].drv.modelName);
            Hostile(d.drives[0].drv.serialNumber);
            Hostile(d.drives[0].drv.firmwareRev);
            // The slot name is not a firmware field, so its ESC must be replaced as well; the
            // check still finds the hostile model name.
            d.drives[0].slotName = "S\x1b";
            Check(DescribeDriveInfo(d), "disk info");
        }
        VolumeSetDisplay v;
        v.detailed = detailed;
        v.volumes.resize(1);
        Hostile(v.volumes[0].vol.volumeName);
        Hostile(v.volumes[0].vol.volumeSerial);
        Hostile(v.volumes[0].set.raidSetName);
        Check(DescribeVolumeSetInfo(v), "vsf info");
    }

    EventDisplay e;
    // One event per category, so each category's rendering meets the hostile name.
    for (uint8_t category : {EVC_RAIDSET, EVC_VOLUME, EVC_OTHER}) {
        sEVENT_DATA ev{};
        ev.category = category;
        Hostile(ev.name);
        e.events.push_back(ev);
    }
    Check(DescribeEventInfo(e), "event info");

    SasHwMonDisplay h;
    h.haveController = true;
    // A count of 1 makes the first sensor name appear in the output.
    h.controller.temperature.count = 1;
    Hostile(h.controller.temperature.name[0]);
    h.enclosures.resize(1);
    Hostile(h.enclosures[0].property.vendor);
    h.enclosures[0].haveSensors = true;
    h.enclosures[0].sensors.fan.count = 1;
    Hostile(h.enclosures[0].sensors.fan.name[0]);
    Check(DescribeSasHwMonInfo(h), "hw info (SAS)");

    ControllerListDisplay c;
    c.controllers.resize(1);
    // This name has no carriage return, so the searches for the seven-byte prefix still apply.
    c.controllers[0].name = "E\x1b[2J\x07\x7f\xff";
    c.controllers[0].nameFromFirmware = true;
    Check(DescribeControllerList(c), "main");
}

}  // namespace
