// Drive tests and SMART of the disk command set: the SMART table, off-line
// self-tests and data collection, and the controller's read/write test.
// On SAS controllers (interface type 3) "smart" and "sttest" talk to SATA
// drives with raw ATA commands instead.
#include <cstring>
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "commands/drive_test_args.h"
#include "commands/raid_display.h"
#include "commands/views_smart.h"
#include "console/argtable.h"
#include "console/document.h"

namespace zv {

namespace {

const char kUsage[] = "Invalid Parameter. Use \"disk -h\" For Details.";
const char kNotFree[] = "Drive# Is Not Available Or Not Free";
const char kNotAvailable[] = "Drive# Is Not Available";
const char kNotSata[] = "Drive# Is Not SATA H.D.D";
const char* const kBadValue = drivetestargs::kBadValue;
constexpr int kDefaultPercent = 10;

// Firmware drive indexes are one byte: map positions past 255 cannot be
// addressed and never qualify.
constexpr unsigned kMaxDriveIndex = 255;

enum class Need : uint8_t {
    kFree,    // the tests: a free drive outside every RAID set
    kSmart,   // smart: bit 0x08 without the failed bit
};

// Free drives need DS_FREE and a raidSetIndex of 255, so a free drive that still names a RAID set
// is refused. SMART drives need DS_MEMBER_A and must not have DS_FAILED set.
bool Qualifies(const sGUI_PHY_DRV& d, Need need) {
    const uint16_t st = d.driveState.get();
    if (need == Need::kFree) return (st & DS_FREE) && d.raidSetIndex == 255;
    return (st & DS_MEMBER_A) && !(st & DS_FAILED);
}

// Caps the reported count at the array's capacity, so a larger count from the library can never
// index past entry[].
unsigned MapCount(const _DRV_MAP& map) {
    return map.count.get() < _DRV_MAP::kCapacity ? map.count.get() : _DRV_MAP::kCapacity;
}

// The drives a list-form handler works on, as map positions from 0, in
// selection order. 0 with the positions, or the handler's result after its
// line (nothing is sent to any drive then).
int SelectDrives(CKivlibCLI& lib, int count, char** words, Need need, _DRV_MAP* map, std::vector<unsigned>* picked) {
    // The drive text is read first. A value of "all" needs no number list. Any other value is then
    // read as a list through kDrvList.
    ArgValue text;
    if (ReadArg(count, words, drivetestargs::kDrvText, &text) != ArgState::Ok) return 1;
    // The map is rebuilt on each call. Qualification is judged on the state it reports at this
    // moment.
    const uint32_t rc = lib.KivHelpBuildDeviceMap(map);
    if (rc != 0) return Result(rc);
    const unsigned n = MapCount(*map);
    // The upper bound keeps every picked position castable to the one-byte index the SMART calls
    // take. For example, position 256 would otherwise become index 0.
    auto usable = [&](unsigned pos) { return pos <= kMaxDriveIndex && Qualifies(map->entry[pos].drv, need); };
    // "all" keeps only the positions that qualify and skips the rest without a message. If none
    // qualify, the handler runs with an empty list and sends nothing.
    if (EqualsNoCase(text.text.c_str(), "all")) {
        for (unsigned pos = 0; pos < n; ++pos)
            if (usable(pos)) picked->push_back(pos);
        return 0;
    }
    ArgValue list;
    if (ReadArg(count, words, drivetestargs::kDrvList, &list) != ArgState::Ok) return 1;
    // Tests need free drives and SMART needs available ones, so each kind of refusal gets its own
    // message.
    const char* refusal = need == Need::kFree ? kNotFree : kNotAvailable;
    // Every number is checked before any is kept, so one bad number refuses the whole list. With 4
    // map entries, "2,5" fails on 5 with the channels message. "0,2" fails on 0 with the refusal,
    // because 0 is below 1.
    for (int number : list.list) {
        if (number > 0 && static_cast<unsigned>(number) > n) return Fail("Drive# Exceeds The Supported Channels");
        if (number < 1 || !usable(static_cast<unsigned>(number - 1))) return Fail(refusal);
    }
    // The list's order and any repeats are kept, so a repeated number is acted on twice.
    for (int number : list.list) picked->push_back(static_cast<unsigned>(number - 1));
    return 0;
}

// The one drive of a SAS form: 0 with its map entry, or the result after
// its line.
int SelectSataDrive(CKivlibCLI& lib, int64_t n, _DRV_MAP* map, const _DRV_MAP_ENTRY** entry) {
    // The number is checked before the map is built, so 0 or a negative number costs no library
    // call.
    if (n < 1) return Fail(kNotAvailable);
    const uint32_t rc = lib.KivHelpBuildDeviceMap(map);
    if (rc != 0) return Result(rc);
    // The cast is done only after n is known to be at least 1, so the comparison is unsigned and
    // exact.
    if (static_cast<uint64_t>(n) > MapCount(*map)) return Fail(kNotAvailable);
    // The pointer refers into *map, so the caller must keep the map alive while it uses the entry.
    const _DRV_MAP_ENTRY& e = map->entry[n - 1];
    if (!Qualifies(e.drv, Need::kSmart)) return Fail(kNotAvailable);
    // The drive must both qualify for SMART and report DS_SATA. The SATA check comes second, so a
    // drive that is unavailable gets the "not available" message, not the "not SATA" one.
    if (!(e.drv.driveState.get() & DS_SATA)) return Fail(kNotSata);
    *entry = &e;
    return 0;
}

// One ATA SMART (or IDENTIFY) command; LBA mid/high are left for the
// library to fill in.
_ATA_PASSTHROUGH_COMMAND AtaCommand(uint8_t command, uint8_t features, uint8_t direction, uint8_t lbaLow = 0) {
    _ATA_PASSTHROUGH_COMMAND c;
    // Zeroing first means every register the caller does not set, and the data area, start at 0.
    std::memset(&c, 0, sizeof c);
    c.command = command;
    c.features = features;
    c.direction = direction;
    c.lbaLow = lbaLow;
    return c;
}

// Starts an off-line test of `kind` on every picked drive (sttest, dctest).
int RunOfflineTests(CKivlibCLI& lib, const std::vector<unsigned>& picked, uint8_t kind, DriveTest test) {
    std::vector<DriveTestEvent> events;
    _SMART_ATTR_DATA data;
    // Each exit shows the events gathered so far. Read failures end with a result line; a failed
    // start returns its code with no result line.
    auto done = [&](int rc, bool resultLine) {
        Emit(DescribeDriveTests(test, 0, events));
        return resultLine ? Result(static_cast<uint32_t>(rc)) : rc;
    };
    // Drives are handled in selection order, and the first failure stops the loop. Later drives
    // are never touched.
    for (unsigned pos : picked) {
        const uint8_t index = static_cast<uint8_t>(pos);
        const int number = static_cast<int>(pos) + 1;
        // SMART data is read before and after the start. A failure of either read ends the command
        // with a result line.
        uint32_t rc = lib.KivExeSMART(SMART_READ_DATA, index, 0, &data);
        if (rc != 0) return done(static_cast<int>(rc), true);
        lib.KivExeSMART(SMART_PREPARE, index, 0, nullptr);   // its result is not looked at
        rc = lib.KivExeSMART(SMART_OFFLINE, index, kind, nullptr);
        if (rc != 0) {
            events.push_back({number, DriveTestEvent::What::kStartFailed});
            return done(static_cast<int>(rc), false);
        }
        // The event is recorded only after the start succeeds, so a failed start gives a
        // kStartFailed row instead.
        events.push_back({number, DriveTestEvent::What::kStarted});
        rc = lib.KivExeSMART(SMART_READ_DATA, index, 0, &data);
        if (rc != 0) return done(static_cast<int>(rc), true);
    }
    return done(0, true);
}

}  // namespace

int CKivlibCLI::Exe_Disk_Sttest_Cmd(int count, char** words) {
    // SAS controllers take the raw-ATA form, which has its own argument table.
    if (IsSas(CachedSysInfo())) return Exe_Disk_SAS_Sttest_Cmd(count, words);
    // The limit of 2 words allows the drive words plus at most one mode.
    if (count > 2) return Fail(kUsage);
    ArgReader args(count, words, kDiskSttestArgs);
    if (args.Read("mode") == ArgState::Bad) return 1;
    // short (or no mode): kind 1; extended: kind 2.
    const bool extended = args.Int("mode", 0) == 1;
    auto map = NewZeroed<_DRV_MAP>();
    std::vector<unsigned> picked;
    if (int r = SelectDrives(*this, count, words, Need::kFree, map.get(), &picked)) return r;
    return RunOfflineTests(*this, picked, extended ? 2 : 1,
                           extended ? DriveTest::kExtendedSelfTest : DriveTest::kShortSelfTest);
}

int CKivlibCLI::Exe_Disk_Dctest_Cmd(int count, char** words) {
    // Exactly one word is allowed: the drive selection, with no mode.
    if (count != 1) return Fail(kUsage);
    auto map = NewZeroed<_DRV_MAP>();
    std::vector<unsigned> picked;
    if (int r = SelectDrives(*this, count, words, Need::kFree, map.get(), &picked)) return r;
    // Data collection is started with the kind the short self-test uses.
    return RunOfflineTests(*this, picked, 1, DriveTest::kDataCollection);
}

int CKivlibCLI::Exe_Disk_Rwtest_Cmd(int count, char** words) {
    if (count > 2) return Fail(kUsage);
    ArgReader args(count, words, kDiskRwtestArgs);
    // The default covers both a missing p= and a p= that is not a number.
    int percent = kDefaultPercent;
    // A p= that is a number must be a percentage; one that is not means 10.
    const ArgSpec any = AnyInteger("p");
    // PeekArg only checks that p= is a number. args.Read then applies the table's own rule, and a
    // refusal there ends the command with 1.
    if (PeekArg(count, words, any, nullptr) == ArgState::Ok) {
        if (args.Read("p") != ArgState::Ok) return 1;
        percent = static_cast<int>(args.Int("p"));
    }
    auto map = NewZeroed<_DRV_MAP>();
    std::vector<unsigned> picked;
    // Drives are selected only after p= is settled, so a bad percentage never triggers a map
    // build.
    if (int r = SelectDrives(*this, count, words, Need::kFree, map.get(), &picked)) return r;

    std::vector<DriveTestEvent> events;
    _SMART_ATTR_DATA data;
    // Every exit shows the events with the percentage and ends with a result line, including a
    // failed start.
    auto done = [&](uint32_t rc) {
        Emit(DescribeDriveTests(DriveTest::kReadWrite, percent, events));
        return Result(rc);
    };
    for (unsigned pos : picked) {
        const uint8_t index = static_cast<uint8_t>(pos);
        const int number = static_cast<int>(pos) + 1;
        uint32_t rc = KivExeSMART(SMART_READ_DATA, index, 0, &data);
        if (rc != 0) return done(rc);
        // As in RunOfflineTests, this call's result is not checked.
        KivExeSMART(SMART_PREPARE, index, 0, nullptr);
        // The percentage goes to the controller as the test parameter. For example, p=25 sends 25
        // for every picked drive.
        rc = KivExeSMART(SMART_RWTEST_START, index, static_cast<uint8_t>(percent), nullptr);
        if (rc != 0) {
            events.push_back({number, DriveTestEvent::What::kStartFailed});
            return done(rc);
        }
        events.push_back({number, DriveTestEvent::What::kStarted});
        rc = KivExeSMART(SMART_READ_DATA, index, 0, &data);
        if (rc != 0) return done(rc);
    }
    return done(0);
}

int CKivlibCLI::Exe_Disk_AbortRwtest_Cmd(int count, char** words) {
    // Only the drive selection may be given.
    if (count != 1) return Fail(kUsage);
    auto map = NewZeroed<_DRV_MAP>();
    std::vector<unsigned> picked;
    if (int r = SelectDrives(*this, count, words, Need::kFree, map.get(), &picked)) return r;
    std::vector<DriveTestEvent> events;
    for (unsigned pos : picked) {
        const int number = static_cast<int>(pos) + 1;
        // A stop is sent to each picked drive in order until the first failure.
        const uint32_t rc = KivExeSMART(SMART_RWTEST_STOP, static_cast<uint8_t>(pos), 0, nullptr);
        if (rc != 0) {
            // Drives already stopped stay stopped; no result line.
            events.push_back({number, DriveTestEvent::What::kStopFailed});
            // The event list shown ends with the failed drive, and the raw code is returned.
            Emit(DescribeDriveTests(DriveTest::kReadWrite, 0, events));
            return static_cast<int>(rc);
        }
        events.push_back({number, DriveTestEvent::What::kStopped});
    }
    // When every stop succeeds, all drives are listed and the result line reports 0.
    Emit(DescribeDriveTests(DriveTest::kReadWrite, 0, events));
    return Result(0);
}

int CKivlibCLI::Exe_Disk_CheckRwtest_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    auto map = NewZeroed<_DRV_MAP>();
    std::vector<unsigned> picked;
    if (int r = SelectDrives(*this, count, words, Need::kFree, map.get(), &picked)) return r;
    // Unlike the other handlers, a failed drive does not stop the loop. Every picked drive gets a
    // report carrying its own code in result.
    std::vector<RwTestReport> reports;
    uint32_t rc = 0;
    for (unsigned pos : picked) {
        RwTestReport r;
        r.drive = static_cast<int>(pos) + 1;
        // A drive whose status cannot be read shows nothing; the next follows.
        rc = KivExeSMART(SMART_RWTEST_STATUS, static_cast<uint8_t>(pos), 0, &r.status);
        r.result = rc;
        reports.push_back(r);
    }
    Emit(DescribeRwTestStatus(reports));
    // The command's result is the code of the last drive asked, or 0 when no drive was picked.
    return Result(rc);
}

int CKivlibCLI::Exe_Disk_Smart_Cmd(int count, char** words) {
    // On SAS controllers the form becomes a single drive given as drv=.
    if (IsSas(CachedSysInfo())) return Exe_Disk_SAS_Smart_Cmd(count, words);
    auto map = NewZeroed<_DRV_MAP>();
    std::vector<unsigned> picked;
    // SMART selection uses Need::kSmart, so it works on RAID members as well as free drives.
    if (int r = SelectDrives(*this, count, words, Need::kSmart, map.get(), &picked)) return r;

    std::vector<SmartDriveReport> reports;
    // A failed data or thresholds read shows the reports so far and returns 1 with no result line.
    // A failed IDENTIFY or the normal end adds a result line.
    auto done = [&](uint32_t rc, bool resultLine) {
        Emit(DescribeSmart(reports));
        return resultLine ? Result(rc) : static_cast<int>(rc);
    };
    for (unsigned pos : picked) {
        const uint8_t index = static_cast<uint8_t>(pos);
        SmartDriveReport r;
        r.drive = static_cast<int>(pos) + 1;
        _ATA_PASSTHROUGH_COMMAND identify = AtaCommand(ATA_CMD_IDENTIFY, 0, ATA_DIR_IN);
        // IDENTIFY goes out as enclosure 0 with the map position as the slot. Its failure ends the
        // command before this drive gets a report.
        uint32_t rc = KivAtaPassthroughCmd(0, index, &identify);
        if (rc != 0) return done(rc, true);
        // The solid-state flag is taken from the IDENTIFY data and stored in the report before
        // SMART data is read.
        r.solidState = SolidStateFlag(identify.data);
        if (KivExeSMART(SMART_READ_DATA, index, 0, &r.data) != 0) {
            r.outcome = SmartDriveReport::Outcome::kDataFailed;
            reports.push_back(r);
            return done(1, false);
        }
        // When a self-test is running, the thresholds are not read. The drive is reported with
        // that outcome, and the next drive follows.
        if (SmartSelfTestRunning(r.data)) {
            r.outcome = SmartDriveReport::Outcome::kSelfTestRunning;
            reports.push_back(r);
            continue;
        }
        // The thresholds are read last, only for a drive with data and no running self-test.
        if (KivExeSMART(SMART_READ_THRESHOLDS, index, 0, &r.thresholds) != 0) {
            r.outcome = SmartDriveReport::Outcome::kThresholdsFailed;
            reports.push_back(r);
            return done(1, false);
        }
        // A drive that passes every step keeps its default outcome.
        reports.push_back(r);
    }
    return done(0, true);
}

int CKivlibCLI::Exe_Disk_SAS_Sttest_Cmd(int count, char** words) {
    if (count > 2) return Fail(kUsage);
    // The SAS form has its own table, with drv= required and mode= optional.
    ArgReader args(count, words, kDiskSasSttestArgs);
    if (args.Read("drv") != ArgState::Ok) return 1;
    if (args.Read("mode") == ArgState::Bad) return 1;
    // The words of mode= in table order, and full scan without it.
    static const struct {
        uint8_t kind;
        DriveTest test;
    } kModes[] = {
        {1, DriveTest::kShortSelfTest},
        {2, DriveTest::kExtendedSelfTest},
        {0, DriveTest::kFullScan},
        {127, DriveTest::kAbortSelfTest},
    };
    // The mode value is used directly as an index into kModes. When mode= is absent the index is
    // 2, which selects the full scan with kind 0.
    const auto& mode = kModes[args.Int("mode", 2)];
    const uint8_t kind = mode.kind;
    const DriveTest test = mode.test;
    // The typed drive number is kept as given and is used for both selection and the event row.
    const int64_t n = args.Int("drv");
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    if (int r = SelectSataDrive(*this, n, map.get(), &e)) return r;
    // The off-line kind goes in LBA low, as ATA SMART EXECUTE OFF-LINE IMMEDIATE expects. The
    // direction is 0 because no data moves.
    _ATA_PASSTHROUGH_COMMAND start = AtaCommand(ATA_CMD_SMART, ATA_SMART_EXEC_OFFLINE, 0, kind);
    // The command is addressed by the entry's enclosure and slot, not by map position.
    const uint32_t rc = KivAtaPassthroughCmd(e->enclosure, e->slot, &start);
    // Only a successful start is shown. A failure gives just the result line.
    if (rc == 0) Emit(DescribeDriveTests(test, 0, {{static_cast<int>(n), DriveTestEvent::What::kStarted}}));
    return Result(rc);
}

int CKivlibCLI::Exe_Disk_SAS_Smart_Cmd(int count, char** words) {
    ArgReader args(count, words, kDiskSasSmartArgs);
    // Every key in the table must read cleanly before any library call.
    if (!args.ReadAll()) return 1;
    const int64_t n = args.Int("drv");
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    if (int r = SelectSataDrive(*this, n, map.get(), &e)) return r;
    SmartDriveReport r;
    r.drive = static_cast<int>(n);
    // The command block c is rebuilt through AtaCommand before each of the three commands, so
    // nothing from the previous reply carries over.
    _ATA_PASSTHROUGH_COMMAND c = AtaCommand(ATA_CMD_IDENTIFY, 0, ATA_DIR_IN);
    uint32_t rc = KivAtaPassthroughCmd(e->enclosure, e->slot, &c);
    if (rc != 0) return Result(rc);
    r.solidState = SolidStateFlag(c.data);
    c = AtaCommand(ATA_CMD_SMART, ATA_SMART_READ_DATA, ATA_DIR_IN);
    rc = KivAtaPassthroughCmd(e->enclosure, e->slot, &c);
    if (rc != 0) return Result(rc);
    // Only the report field's size is copied out of the reply buffer, once for data and once for
    // thresholds.
    std::memcpy(&r.data, c.data, sizeof r.data);
    c = AtaCommand(ATA_CMD_SMART, ATA_SMART_READ_THRESHOLDS, ATA_DIR_IN);
    rc = KivAtaPassthroughCmd(e->enclosure, e->slot, &c);
    if (rc != 0) return Result(rc);
    std::memcpy(&r.thresholds, c.data, sizeof r.thresholds);
    // The outcome is decided only after both reads succeed. A running self-test still comes with a
    // thresholds table.
    r.outcome = SmartSelfTestRunning(r.data) ? SmartDriveReport::Outcome::kSelfTestRunning
                                             : SmartDriveReport::Outcome::kTable;
    // The single report is shown through the same view the list form uses.
    Emit(DescribeSmart({r}));
    return Result(0);
}

}  // namespace zv
