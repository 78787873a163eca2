// Views of the drive tests and SMART commands of the disk command set:
// pure functions from what the handlers gathered to what they show.
#pragma once
#include <cstdint>
#include <vector>

#include "console/view.h"
#include "kivlib/kivlib_smart.h"

namespace zv {

// disk smart: what was read from one drive.
struct SmartDriveReport {
    enum class Outcome : uint8_t {
        kTable,              // the attribute table
        kSelfTestRunning,    // the page says a self-test runs: no table
        kDataFailed,         // the attribute data could not be read
        kThresholdsFailed,   // the thresholds could not be read
    };
    int drive = 0;           // number from 1
    Outcome outcome = Outcome::kTable;
    uint8_t solidState = 0;
    _SMART_ATTR_DATA data{};
    _SMART_ATTR_THRE_DATA thresholds{};
};
View DescribeSmart(const std::vector<SmartDriveReport>& drives);

// The SMART table of one drive (numbered from 1) with its decoded rows,
// added to `v`: the one table printer of the RAID and the SAS command sets.
void AddSmartTable(View& v, int drive, const std::vector<SmartRow>& rows);
// The table of one drive from its attribute and threshold pages, with the
// name table of the drive kind (PrintSmartResult of both forms of disk smart).
void PrintSmartResult(View& v, int drive, const _SMART_ATTR_DATA& data, const _SMART_ATTR_THRE_DATA& thresholds,
                      uint8_t solidState);

// Tests started or stopped on drives, in the order they happened.
enum class DriveTest : uint8_t {
    kShortSelfTest,
    kExtendedSelfTest,
    kDataCollection,
    kFullScan,
    kAbortSelfTest,
    kReadWrite,
};
struct DriveTestEvent {
    enum class What : uint8_t { kStarted, kStartFailed, kStopped, kStopFailed };
    int drive = 0;
    What what = What::kStarted;
};
// percent: of the read/write test.
View DescribeDriveTests(DriveTest test, int percent, const std::vector<DriveTestEvent>& events);

// disk checkrwtest: the status read from each drive.
struct RwTestReport {
    int drive = 0;
    uint32_t result = 0;     // of the status read; nothing is shown when it failed
    _RWTEST_STATUS status{};
};
View DescribeRwTestStatus(const std::vector<RwTestReport>& drives);

}  // namespace zv
