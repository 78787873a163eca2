// Views of disk smart, the off-line and read/write tests.
#include <cstdio>
#include <string>

#include "commands/views_smart.h"

namespace zv {

namespace {

// The rule printed under the column heading and again after the last row, so the rows sit between
// two rules.
const char kRule79[] = "===============================================================================\n";

// Fills the single int `drive` into `fmt` and returns the text cut to 127 characters. `fmt` must
// take exactly one int. With "%02d", drive 5 becomes "05".
std::string Format(const char* fmt, int drive) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, drive);
    return text;
}

// Gives the JSON "test" value. The default branch covers kReadWrite and any value outside the
// enumerators.
const char* TestKey(DriveTest t) {
    switch (t) {
        case DriveTest::kShortSelfTest: return "short_self_test";
        case DriveTest::kExtendedSelfTest: return "extended_self_test";
        case DriveTest::kDataCollection: return "data_collection";
        case DriveTest::kFullScan: return "full_scan";
        case DriveTest::kAbortSelfTest: return "abort_self_test";
        default: return "read_write_test";
    }
}

// The words in brackets of "Starting execute offline operation ( ... )".
const char* OfflineName(DriveTest t) {
    // DescribeDriveTests calls this only when the test is not kReadWrite, so in use the default
    // branch stands for kAbortSelfTest.
    switch (t) {
        case DriveTest::kShortSelfTest: return "Short self-test";
        case DriveTest::kExtendedSelfTest: return "Extended self-test";
        case DriveTest::kDataCollection: return "data collection";
        case DriveTest::kFullScan: return "Full scan";
        default: return "Abort self-test";
    }
}

}  // namespace

// Writes the heading, the column titles, one list row per SmartRow in the given order, and the
// closing rule. With no rows, only the heading and the two rules appear. Going by the
// three-argument F calls below, the JSON "drive" keeps the full number while the text shows only
// its low byte: drive 257 prints as "01".
void AddSmartTable(View& v, int drive, const std::vector<SmartRow>& rows) {
    v.Line("S.M.A.R.T Information For Drive[#%02d]\n", {F("drive", drive, drive & 0xFF)});
    v.Text("  # Attribute Items               Flag Value Worst Thres          Raw    State\n").Text(kRule79);
    ViewList& list = v.List("attributes");
    // The raw count goes to the text as a string to fit the %12s column. The JSON field keeps the
    // number.
    for (const SmartRow& r : rows)
        list.Row().Line("%3d %-28s  0x%02x %5d %5d %5d %12s %8s\n",
                        {F("id", r.id), F("name", r.name), F("flags", r.flags), F("value", r.value),
                         F("worst", r.worst), F("threshold", r.threshold), F("raw", r.raw, std::to_string(r.raw)),
                         F("state", r.state)});
    v.Text(kRule79);
}

// Only a solidState of exactly 1 counts as solid state, both for the JSON flag and for the name
// table DecodeSmartTable is given. A value of 2 or 0xFF is treated as not solid state.
void PrintSmartResult(View& v, int drive, const _SMART_ATTR_DATA& data, const _SMART_ATTR_THRE_DATA& thresholds,
                      uint8_t solidState) {
    v.Json({F("solid_state", Value::Bool(solidState == 1))});
    AddSmartTable(v, drive, DecodeSmartTable(data, thresholds, solidState == 1));
}

// Makes one list row per report, in the order given. Each outcome writes either the table or a
// single note.
View DescribeSmart(const std::vector<SmartDriveReport>& drives) {
    View v;
    ViewList& list = v.List("drives");
    for (const SmartDriveReport& d : drives) {
        View& row = list.Row();
        // A table row gets "drive" from the table heading line. Adding it here as well would write
        // the field twice.
        if (d.outcome != SmartDriveReport::Outcome::kTable) row.Json({F("drive", d.drive)});
        switch (d.outcome) {
            case SmartDriveReport::Outcome::kTable:
                // The table's head carries the drive number.
                row.Json({F("self_test_running", Value::Bool(false))});
                PrintSmartResult(row, d.drive, d.data, d.thresholds, d.solidState);
                break;
            case SmartDriveReport::Outcome::kSelfTestRunning:
                row.Json({F("self_test_running", Value::Bool(true))});
                // Running-test and failure rows show no table. The running test is a Message,
                // while the two read failures are Errors.
                row.Note(NoteKind::Message, Format("Drive #%02d == >Off-Line Self-Test Is In The Progress...", d.drive));
                break;
            case SmartDriveReport::Outcome::kDataFailed:
                row.Note(NoteKind::Error, Format("Drive #%02d == >Failed To Read S.M.A.R.T Attribute Data.", d.drive));
                break;
            case SmartDriveReport::Outcome::kThresholdsFailed:
                row.Note(NoteKind::Error,
                         Format("Drive #%02d == >Failed To Read S.M.A.R.T Attribute Threshold Data.", d.drive));
                break;
        }
    }
    return v;
}

// For each event, the row gets the drive and the test key first, then its outcome fields and one
// message note.
View DescribeDriveTests(DriveTest test, int percent, const std::vector<DriveTestEvent>& events) {
    View v;
    ViewList& list = v.List("drives");
    const bool rw = test == DriveTest::kReadWrite;
    for (const DriveTestEvent& e : events) {
        View& row = list.Row();
        row.Json({F("drive", e.drive), F("test", TestKey(test))});
        char text[160];
        switch (e.what) {
            case DriveTestEvent::What::kStarted:
                if (rw) {
                    std::snprintf(text, sizeof text, "Drive#%02d ==> Starting Read/Write Test...(%d%%)", e.drive,
                                  percent);
                    // The percent appears only on a started read/write test, in both the text and
                    // the JSON.
                    row.Json({F("percent", percent)});
                } else {
                    std::snprintf(text, sizeof text, "Drive#%02d ==> Starting execute offline operation ( %s )",
                                  e.drive, OfflineName(test));
                }
                row.Json({F("started", Value::Bool(true))});
                break;
            case DriveTestEvent::What::kStartFailed:
                if (rw)
                    std::snprintf(text, sizeof text, "Drive#%02d ==> An error occurred while starting Read/Write Test...",
                                  e.drive);
                else
                    std::snprintf(text, sizeof text,
                                  "Drive#%02d ==> An error occurred while starting offline operation ( %s )", e.drive,
                                  test == DriveTest::kDataCollection ? "data collection" : "self-test");
                row.Json({F("started", Value::Bool(false))});
                break;
            // The stop events always speak of the Read/Write Test, whatever `test` is.
            case DriveTestEvent::What::kStopped:
                std::snprintf(text, sizeof text, "Drive#%02d ==> Read/Write Test Stopped.", e.drive);
                row.Json({F("stopped", Value::Bool(true))});
                break;
            case DriveTestEvent::What::kStopFailed:
                std::snprintf(text, sizeof text, "Drive#%02d ==> An error occurred while stopping Read/Write Test...",
                              e.drive);
                row.Json({F("stopped", Value::Bool(false))});
                break;
        }
        row.Note(NoteKind::Message, text);
    }
    return v;
}

View DescribeRwTestStatus(const std::vector<RwTestReport>& drives) {
    View v;
    ViewList& list = v.List("drives");
    for (const RwTestReport& d : drives) {
        View& row = list.Row();
        row.Json({F("drive", d.drive)});
        // When the status read failed, the row carries only the drive and the result code, and no
        // text at all.
        if (d.result != 0) {
            row.Json({F("result", d.result)});
            continue;
        }
        char text[128];
        switch (d.status.state) {
            case RWTEST_FINISHED: {
                // The firmware counts in tens; shown in 32-bit arithmetic.
                const uint32_t readRate = d.status.readRate.get() * 10u, readErrors = d.status.readErrors.get() * 10u;
                const uint32_t writeRate = d.status.writeRate.get() * 10u,
                               writeErrors = d.status.writeErrors.get() * 10u;
                row.Json({F("state", "finished"), F("read_rate_kb_per_sec", readRate), F("read_errors", readErrors),
                          F("write_rate_kb_per_sec", writeRate), F("write_errors", writeErrors)});
                // The same buffer is refilled for each of the five notes, which come out in this
                // order.
                std::snprintf(text, sizeof text, "Drive #%02d ==> Read/Write Testing OK!!", d.drive);
                row.Note(NoteKind::Message, text);
                std::snprintf(text, sizeof text, "             Read xfer rate = %u KBytes/sec", readRate);
                row.Note(NoteKind::Message, text);
                std::snprintf(text, sizeof text, "             Read error count = %u", readErrors);
                row.Note(NoteKind::Message, text);
                std::snprintf(text, sizeof text, "             Write xfer rate = %u KBytes/sec", writeRate);
                row.Note(NoteKind::Message, text);
                std::snprintf(text, sizeof text, "             Write error count = %u", writeErrors);
                row.Note(NoteKind::Message, text);
                break;
            }
            case RWTEST_RUNNING:
                row.Json({F("state", "running")});
                std::snprintf(text, sizeof text, "Drive #%02d ==> Read/Write Is In The Progress...", d.drive);
                row.Note(NoteKind::Message, text);
                break;
            // Any other state code shows no text. The JSON gives "none" with the code itself.
            default:
                row.Json({F("state", "none"), F("state_code", d.status.state)});
                break;
        }
    }
    return v;
}

}  // namespace zv
