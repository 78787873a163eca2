/*
 * Simulates the drives behind the firmware's pass-through command. Passthru reads the sub-function
 * byte and hands the request to one of three paths: the numbered SMART functions (which address a
 * drive by firmware index), raw ATA commands or SCSI commands (which address it by enclosure and
 * slot). IDENTIFY, SMART data, threshold and read/write-status pages are rebuilt on every request
 * from the SimDrive and the task clock. Tests only store start ticks in SimDrive::tests, and their
 * progress is derived from elapsed ticks each time. ParseDriveTestKey fills the same SimDriveTests
 * from scenario keys.
 */
#include "sim/sim_drives.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "proto/smart_records.h"
#include "proto/protocol.h"
#include "sim/firmware.h"

namespace zv {
namespace sim {

namespace {

// ---- the drive's own data --------------------------------------------------

// ATA strings: space-padded, two characters per word, first character in
// the high byte.
void PutAtaString(uint8_t* dst, size_t width, const std::string& text) {
    // Swapping index bit 0 puts each even character in the odd byte, the high byte of a
    // little-endian word: "AB" gives dst[0]='B', dst[1]='A'. Text past `width` is dropped and
    // short text is padded with spaces. Every caller here passes an even width.
    for (size_t i = 0; i < width; ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        dst[i ^ 1] = static_cast<uint8_t>(c);
    }
}

// Byte 511 makes the page sum to zero (modulo 256), as drives close their
// IDENTIFY and SMART pages.
void CloseChecksum(std::vector<uint8_t>& page) {
    // Sums bytes 0..510 modulo 256. For a sum of 0x37, byte 511 becomes 0xC9. A sum of 0 gives
    // 0x100, which casts to 0. Callers pass non-empty 512-byte pages, so back() is byte 511.
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < page.size(); ++i) sum = static_cast<uint8_t>(sum + page[i]);
    page.back() = static_cast<uint8_t>(0x100 - sum);
}

// The temperature entry (ID 194) holds zeros here because DriveAttributes overwrites it from
// SimDrive::temperature.
const SimSmartAttr kHddAttrs[] = {
    {1, 0x000F, 200, 200, 51, 0},     {3, 0x0027, 175, 172, 21, 4258}, {4, 0x0032, 100, 100, 0, 112},
    {5, 0x0033, 200, 200, 140, 0},    {7, 0x002E, 200, 200, 0, 0},     {9, 0x0032, 87, 87, 0, 9876},
    {10, 0x0032, 100, 100, 0, 0},     {12, 0x0032, 100, 100, 0, 110},  {184, 0x0032, 100, 100, 97, 0},
    {194, 0x0022, 0, 0, 0, 0},        {197, 0x0032, 200, 200, 0, 0},   {198, 0x0030, 100, 253, 0, 0},
    {199, 0x0032, 200, 200, 0, 0},
};
// Solid-state drives report wear instead of spin-up and seek figures.
const SimSmartAttr kSsdAttrs[] = {
    {1, 0x000F, 100, 100, 50, 0},     {5, 0x0033, 100, 100, 10, 0},    {9, 0x0032, 99, 99, 0, 5120},
    {12, 0x0032, 99, 99, 0, 87},      {171, 0x0032, 100, 100, 0, 0},   {177, 0x0013, 99, 99, 5, 12},
    {194, 0x0022, 0, 0, 0, 0},        {231, 0x0013, 98, 98, 10, 98},   {233, 0x0032, 99, 99, 0, 0},
    {241, 0x0032, 99, 99, 0, 123456789}, {242, 0x0032, 99, 99, 0, 98765432},
};

const uint8_t kAtaGood = 0x50;               // status register: ready, seek complete
const uint8_t kAtaAborted = 0x51;            // status: ready, error
const uint8_t kAtaAbortError = 0x04;         // error register: command aborted
const uint8_t kSelfTestAborted = 0x10;       // status nibble: aborted by the host
// Off-line data collection status values written to byte 362 of the SMART data page.
const uint8_t kCollectRunning = 0x03, kCollectDone = 0x02;
// Off-line subcommand codes, carried in `param` for SMART_OFFLINE and in the LBA low register for
// ATA SMART EXECUTE OFF-LINE.
enum : uint8_t { kKindCollect = 0, kKindShort = 1, kKindExtended = 2, kKindAbort = 127 };

uint64_t Ticks(const SimController& c) { return c.State().runtime.ticks; }

// Builds a reply from fixed leading bytes plus an optional block; Data({0, 0}, page) with a
// 512-byte page gives 514 bytes.
SimReply Data(std::initializer_list<uint8_t> head, const std::vector<uint8_t>& tail = {}) {
    std::vector<uint8_t> out(head);
    out.insert(out.end(), tail.begin(), tail.end());
    return SimReply::Data(out);
}

// True when the scenario's "fail" key listed this operation; Failed then answers with the
// scenario's fail_status letter instead of drive data.
bool Fails(const SimDrive& d, DriveOp op) { return d.tests.failing.count(op) != 0; }
SimReply Failed(const SimDrive& d) { return SimReply::Status(d.tests.failStatus); }

// ---- tests -----------------------------------------------------------------

uint32_t TestTicks(const SimDriveTests& t, int kind) {
    // Kinds other than short and extended, including collection, use collectTicks. A length of 0
    // becomes 1, so every test takes at least one tick and DriveSelfTestStatus never divides by
    // zero.
    const uint32_t n = kind == kKindExtended ? t.extendedTicks : kind == kKindShort ? t.shortTicks : t.collectTicks;
    return n ? n : 1;
}

// Starts an off-line test of `kind`; false when the drive does not know it.
bool StartOffline(SimDriveTests& t, uint8_t kind, uint64_t tick) {
    switch (kind) {
        case kKindCollect:
            // Collection progress is not advanced anywhere; DriveSmartData compares elapsed ticks
            // with collectTicks on each read.
            t.collecting = true;
            t.collectStart = tick;
            return true;
        case kKindShort:
        case kKindExtended:
            // A new self-test replaces one that still runs.
            t.selfTestKind = kind;
            t.selfTestStart = tick;
            return true;
        case kKindAbort:
            // Aborting a self-test still in progress records 0x10. A test that has already
            // finished keeps its result nibble, and with no test running the last status stays as
            // it was.
            if (t.selfTestKind >= 0 && DriveSelfTestStatus(t, tick) >= 0xF0) t.selfTestLast = kSelfTestAborted;
            else t.selfTestLast = DriveSelfTestStatus(t, tick);
            // Clearing the kind is what ends the test; a finished test keeps its kind until it is
            // aborted or replaced.
            t.selfTestKind = -1;
            return true;
        default:
            // Unknown subcommands start nothing; the callers turn this into an aborted-command
            // reply.
            return false;
    }
}

// A started test runs for rwPercent × rwTicksPerPercent ticks, with 0 ticks per percent treated as
// 1. For example, 50 percent at 10 ticks per percent runs for 500 ticks after rwStart.
bool RwRunning(const SimDriveTests& t, uint64_t tick) {
    return t.rw == SimDriveTests::Rw::kStarted &&
           tick - t.rwStart < static_cast<uint64_t>(t.rwPercent) * std::max<uint32_t>(t.rwTicksPerPercent, 1);
}

// ---- request handlers ------------------------------------------------------

// Functions of the firmware (0..18) on a drive index.
SimReply SmartFunction(SimController& c, uint8_t fn, uint8_t index, uint8_t param) {
    // The index goes through DriveOfIndex. An index past the drive map, or an address with no
    // drive in st.drives, answers 'F'.
    SimState& st = c.State();
    DriveAddr a;
    auto it = DriveOfIndex(st, index, &a) ? st.drives.find(a) : st.drives.end();
    if (it == st.drives.end()) return SimReply::Status('F');
    SimDrive& d = it->second;
    SimDriveTests& t = d.tests;
    const uint64_t tick = Ticks(c);
    // Every case checks failure injection before its own arguments, so a failing operation returns
    // fail_status even for a bad parameter.
    switch (fn) {
        case SMART_READ_DATA:
            if (Fails(d, DriveOp::kSmartData)) return Failed(d);
            return Data({0, 0}, DriveSmartData(d, tick));
        case SMART_READ_THRESHOLDS:
            if (Fails(d, DriveOp::kThresholds)) return Failed(d);
            return Data({0, 0}, DriveSmartThresholds(d));
        case SMART_PREPARE:
            if (Fails(d, DriveOp::kPrepare)) return Failed(d);
            return Data({0, 0});
        case SMART_OFFLINE:
            if (Fails(d, DriveOp::kSelfTest)) return Failed(d);
            // The drive's own refusal: its status and error registers.
            if (!StartOffline(t, param, tick)) return Data({kAtaAborted, kAtaAbortError});
            return Data({0, 0});
        case SMART_RWTEST_START:
            if (Fails(d, DriveOp::kRwStart)) return Failed(d);
            // The percentage of the drive to test must be 1 to 100.
            if (param < 1 || param > 100) return SimReply::Status('G');
            // Starting again while a test runs restarts it from this tick with the new percentage.
            t.rw = SimDriveTests::Rw::kStarted;
            t.rwPercent = param;
            t.rwStart = tick;
            return Data({0, 0});
        case SMART_RWTEST_STOP:
            if (Fails(d, DriveOp::kRwStop)) return Failed(d);
            // Stopping a drive without a running test changes nothing.
            if (RwRunning(t, tick)) t.rw = SimDriveTests::Rw::kStopped;
            return Data({0, 0});
        case SMART_RWTEST_STATUS:
            if (Fails(d, DriveOp::kRwStatus)) return Failed(d);
            // Unlike the other functions, the status record is returned without the two leading
            // register bytes.
            return SimReply::Data(DriveRwTestStatus(d, tick));
        default:
            // Function numbers outside those handled here answer 'H'.
            return SimReply::Status('H');
    }
}

// One ATA command to (enclosure, slot): request data as the library lays
// it out (sub-function, tag, slot, 7 registers, enclosure, ..., block).
SimReply AtaCommand(SimController& c, const uint8_t* req, size_t len) {
    // Requests shorter than a 21-byte header plus a 512-byte block answer 'G' before any field is
    // read.
    if (len < 21 + 512) return SimReply::Status('G');
    SimState& st = c.State();
    DriveAddr a;
    a.slot = req[5];
    // Without SAS the enclosure byte is ignored, so drives are keyed by (0, slot) only.
    a.enclosure = st.IsSas() ? req[13] : 0;
    auto it = st.drives.find(a);
    if (it == st.drives.end()) return SimReply::Status('F');
    SimDrive& d = it->second;
    // A SAS drive does not take ATA commands.
    if (st.IsSas() && !d.sata) return SimReply::Status('H');
    const uint8_t sub = req[0];
    // Features sits at byte 6, the LBA low, mid and high registers at bytes 8 to 10, and the
    // command at byte 12.
    const uint8_t features = req[6], lbaLow = req[8], lbaMid = req[9], lbaHigh = req[10], command = req[12];
    // The aborted reply sets status to ready plus error and the error register to abort, then
    // echoes the three LBA registers after a zero byte.
    const SimReply aborted = Data({kAtaAborted, kAtaAbortError, 0, lbaLow, lbaMid, lbaHigh});
    // Data-in replies: status, error, then the block.
    if (command == ATA_CMD_IDENTIFY) {
        if (Fails(d, DriveOp::kIdentify)) return Failed(d);
        // IDENTIFY returns a block, so any sub-function other than data-in is refused.
        if (sub != PT_ATA_DATA_IN) return aborted;
        return Data({kAtaGood, 0}, DriveIdentifyData(d));
    }
    // SMART commands must carry the SMART signature in LBA mid and high; any other command or
    // signature is aborted.
    if (command != ATA_CMD_SMART || lbaMid != ATA_SMART_LBA_MID || lbaHigh != ATA_SMART_LBA_HIGH) return aborted;
    const uint64_t tick = Ticks(c);
    switch (features) {
        case ATA_SMART_READ_DATA:
            if (Fails(d, DriveOp::kSmartData)) return Failed(d);
            if (sub != PT_ATA_DATA_IN) return aborted;
            return Data({kAtaGood, 0}, DriveSmartData(d, tick));
        case ATA_SMART_READ_THRESHOLDS:
            if (Fails(d, DriveOp::kThresholds)) return Failed(d);
            if (sub != PT_ATA_DATA_IN) return aborted;
            return Data({kAtaGood, 0}, DriveSmartThresholds(d));
        case ATA_SMART_EXEC_OFFLINE:
            if (Fails(d, DriveOp::kSelfTest)) return Failed(d);
            // The off-line subcommand comes from LBA low, with the same kinds as the numbered
            // SMART_OFFLINE function.
            if (!StartOffline(d.tests, lbaLow, tick)) return aborted;
            // A successful off-line start echoes the LBA registers behind good status and has no
            // data block.
            return Data({kAtaGood, 0, 0, lbaLow, lbaMid, lbaHigh});
        default:
            return aborted;
    }
}

// One SCSI command. Reply: status, five sense bytes (key, code, qualifier),
// the data length (32 bits) and the data.
SimReply ScsiCommand(SimController& c, const uint8_t* req, size_t len) {
    if (len < 61) return SimReply::Status('G');
    SimState& st = c.State();
    DriveAddr a;
    a.slot = req[5];
    a.enclosure = st.IsSas() ? req[13] : 0;
    auto it = st.drives.find(a);
    if (it == st.drives.end()) return SimReply::Status('F');
    // Unlike the ATA path, any drive takes SCSI commands, SATA drives behind SAS included.
    const SimDrive& d = it->second;
    const uint8_t cdbLen = req[6];
    const uint8_t* cdb = req + 29;
    // Status 0x02 is CHECK CONDITION. A check reply stops after the sense bytes and has no length
    // field or data, while the success reply below carries both.
    auto check = [](uint8_t key, uint8_t asc, uint8_t ascq) { return Data({0x02, key, asc, ascq, 0, 0}); };
    // Failure injection comes before the CDB length check, so a failing drive reports a hardware
    // error for any command.
    if (Fails(d, DriveOp::kScsi)) return check(0x04, 0x44, 0x00);   // hardware error: internal target failure
    if (cdbLen < 6 || cdbLen > 16) return check(0x05, 0x20, 0x00);   // invalid command operation code
    std::vector<uint8_t> data;
    switch (cdb[0]) {
        case 0x00:   // TEST UNIT READY
            break;
        case 0x12: {   // INQUIRY (standard data)
            if (cdb[1] & 0x01) return check(0x05, 0x24, 0x00);   // no vital product data pages
            data.assign(36, 0);
            // Version 0x06, response data format 2, and additional length 31 (36 bytes minus the
            // first 5).
            data[2] = 0x06;
            data[3] = 0x02;
            data[4] = 31;
            // A SATA drive behind a SAS controller reports "ATA" as its vendor, as SCSI/ATA
            // translation does.
            const std::string vendor = d.sata && st.IsSas() ? "ATA" : "SimDisk";
            PutText(data.data() + 8, 8, vendor);
            // INQUIRY text fields are space padded, so any zero bytes PutText leaves in a field
            // become spaces.
            std::replace(data.begin() + 8, data.begin() + 16, uint8_t{0}, uint8_t{' '});
            PutText(data.data() + 16, 16, d.model);
            std::replace(data.begin() + 16, data.begin() + 32, uint8_t{0}, uint8_t{' '});
            PutText(data.data() + 32, 4, d.firmware);
            std::replace(data.begin() + 32, data.end(), uint8_t{0}, uint8_t{' '});
            // The allocation length is big-endian in CDB bytes 3 and 4. With 0x00 0x24 all 36
            // bytes are returned; with 0 the reply carries no data.
            const size_t alloc = static_cast<size_t>(cdb[3]) << 8 | cdb[4];
            if (data.size() > alloc) data.resize(alloc);
            break;
        }
        case 0x25: {   // READ CAPACITY (10)
            data.assign(8, 0);
            // The first word is the last LBA, so capacity 1000 reports 999. Zero capacity reports
            // 0, and counts beyond 32 bits report 0xFFFFFFFF, the standard's overflow value.
            const uint64_t last = d.capacity ? d.capacity - 1 : 0;
            const uint32_t shown = last > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(last);
            for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(shown >> (24 - 8 * i));
            // Bytes 4 to 7 hold the block length 0x00000200 big-endian, so only byte 6 is nonzero.
            data[6] = 0x02;   // 512-byte blocks
            break;
        }
        default:
            return check(0x05, 0x20, 0x00);
    }
    // The success header is ten bytes: zero status, five zero sense bytes, and the data length
    // written at byte 6.
    std::vector<uint8_t> out(10, 0);
    wr32(out.data() + 6, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return SimReply::Data(out);
}

SimReply Passthru(SimController& c, const uint8_t* d, size_t n) {
    // Every request starts with the sub-function byte followed by the pass-through tag; anything
    // else answers 'G'.
    if (n < 1 + kPassthroughTagLen || std::memcmp(d + 1, kPassthroughTag, kPassthroughTagLen) != 0)
        return SimReply::Status('G');
    switch (d[0]) {
        case SMART_READ_DATA:
        case SMART_READ_THRESHOLDS:
        case SMART_OFFLINE:
        case SMART_PREPARE:
        case SMART_RWTEST_START:
        case SMART_RWTEST_STOP:
        case SMART_RWTEST_STATUS:
            if (n < kExeSmartRequestBytes) return SimReply::Status('G');
            // The numbered SMART functions take the drive index from byte 5 and their parameter
            // from byte 6.
            return SmartFunction(c, d[0], d[5], d[6]);
        case PT_ATA_DATA_IN:
        case PT_ATA_DATA_OUT:
        case PT_ATA_NO_DATA:
            // The ATA and SCSI paths receive the whole request and check its length themselves.
            return AtaCommand(c, d, n);
        case PT_SCSI:
            return ScsiCommand(c, d, n);
        default:
            return SimReply::Status('H');
    }
}

// ---- scenario keys ---------------------------------------------------------

bool ParseNumber(const std::string& s, uint64_t max, uint64_t* out) {
    // strtoull would accept a sign (wrapping "-1" to the maximum) and leading whitespace, so these
    // are rejected first.
    if (s.empty() || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts decimal, hex with a 0x prefix and octal with a leading 0; "0x10" gives 16.
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // Overflow sets errno. Trailing characters, no digits at all, or a value above `max` all fail,
    // and `out` is left untouched.
    if (errno || end == s.c_str() || *end || v > max) return false;
    *out = v;
    return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    // Each item is trimmed of spaces and tabs. "a, ,b" gives "a", "", "b"; a trailing separator
    // adds no empty item, and an empty string gives no items.
    while (std::getline(in, item, sep)) {
        size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
        out.push_back(b == std::string::npos ? std::string() : item.substr(b, e - b + 1));
    }
    return out;
}

std::string Lower(std::string s) {
    // Only ASCII letters are lowered.
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

}  // namespace

// ---- the drive's pages -----------------------------------------------------

std::vector<uint8_t> DriveIdentifyData(const SimDrive& d) {
    std::vector<uint8_t> id(kIdentifyDataLen, 0);
    // Writes 16-bit word `w` of the 256-word page at byte offset 2 × w.
    auto word = [&id](unsigned w, uint16_t v) { wr16(id.data() + 2 * w, v); };
    word(0, d.tests.solidState ? 0x0000 : 0x0040);
    // Serial number in words 10 to 19, firmware in words 23 to 26, model in words 27 to 46.
    PutAtaString(id.data() + 20, 20, d.serial);
    PutAtaString(id.data() + 46, 8, d.firmware);
    PutAtaString(id.data() + 54, 40, d.model);
    word(49, 0x0200);   // LBA
    // Words 60 and 61 hold the 28-bit sector count, low word first and clamped to 0x0FFFFFFF. For
    // example, 0x01234567 gives 0x4567 and then 0x0123.
    const uint64_t lba28 = std::min<uint64_t>(d.capacity, 0x0FFFFFFF);
    word(60, static_cast<uint16_t>(lba28));
    word(61, static_cast<uint16_t>(lba28 >> 16));
    word(82, 0x0001);   // SMART supported
    word(83, 0x4400);   // 48-bit addresses
    word(84, 0x4003);   // SMART error logging and self-test
    word(85, 0x0001);   // SMART enabled
    word(86, 0x0400);
    word(87, 0x4003);
    // Words 100 to 103 hold the full count for 48-bit addressing, lowest word first.
    for (unsigned i = 0; i < 4; ++i) word(100 + i, static_cast<uint16_t>(d.capacity >> (16 * i)));
    word(217, d.tests.solidState ? 1 : d.rpm);   // 1: no rotation
    // Signature 0xA5 in byte 510 marks byte 511 as a valid checksum, the ATA integrity word.
    id[510] = 0xA5;
    CloseChecksum(id);
    return id;
}

std::vector<SimSmartAttr> DriveAttributes(const SimDrive& d) {
    std::vector<SimSmartAttr> out;
    // After "smart_attr none" the kind's defaults are dropped and only the scenario's own
    // attributes remain.
    if (!d.tests.attrsCleared) {
        if (d.tests.solidState) out.assign(std::begin(kSsdAttrs), std::end(kSsdAttrs));
        else out.assign(std::begin(kHddAttrs), std::end(kHddAttrs));
        for (SimSmartAttr& a : out)
            if (a.id == 194) {   // the drive's temperature
                // Temperature 38 gives value 38, worst 48 and raw 38; value and worst are capped
                // at 255.
                a.value = static_cast<uint8_t>(std::min<uint16_t>(d.temperature, 255));
                a.worst = static_cast<uint8_t>(std::min<uint16_t>(d.temperature + 10, 255));
                a.raw = d.temperature;
            }
    }
    for (const SimSmartAttr& mine : d.tests.attrs) {
        auto it = std::find_if(out.begin(), out.end(), [&](const SimSmartAttr& a) { return a.id == mine.id; });
        // A scenario attribute with a default's ID replaces it in place, keeping its position on
        // the page; new IDs are appended.
        if (it != out.end()) *it = mine;
        else out.push_back(mine);
    }
    // The cap keeps the 12-byte entries, which start at byte 2, ahead of the status bytes at 362.
    if (out.size() > kSmartEntries) out.resize(kSmartEntries);
    return out;
}

uint8_t DriveSelfTestStatus(const SimDriveTests& t, uint64_t tick) {
    if (t.selfTestKind < 0) return t.selfTestLast;
    const uint64_t len = TestTicks(t, t.selfTestKind);
    const uint64_t elapsed = tick - t.selfTestStart;
    // A finished test shows its result nibble in the upper four bits, so selftest_result 7 reads
    // 0x70.
    if (elapsed >= len) return static_cast<uint8_t>((t.selfTestResult & 0x0F) << 4);
    // Remaining work in tenths, 1 to 9.
    uint64_t tenths = ((len - elapsed) * 10 + len - 1) / len;
    if (tenths > 9) tenths = 9;
    return static_cast<uint8_t>(0xF0 | tenths);
}

std::vector<uint8_t> DriveSmartData(const SimDrive& d, uint64_t tick) {
    std::vector<uint8_t> page(512, 0);
    wr16(page.data(), 0x0010);
    const std::vector<SimSmartAttr> attrs = DriveAttributes(d);
    for (size_t i = 0; i < attrs.size(); ++i) {
        // Each entry is the ID, the two flag bytes, value, worst and six raw bytes, lowest first;
        // byte 11 stays zero.
        uint8_t* e = page.data() + 2 + 12 * i;
        e[0] = attrs[i].id;
        wr16(e + 1, attrs[i].flags);
        e[3] = attrs[i].value;
        e[4] = attrs[i].worst;
        for (int b = 0; b < 6; ++b) e[5 + b] = static_cast<uint8_t>(attrs[i].raw >> (8 * b));
    }
    const SimDriveTests& t = d.tests;
    // Byte 362 stays 0 until a collection has been started, then reads running until collectTicks
    // (at least 1) have elapsed.
    if (t.collecting) page[362] = tick - t.collectStart < TestTicks(t, kKindCollect) ? kCollectRunning : kCollectDone;
    page[363] = DriveSelfTestStatus(t, tick);
    // These fields take the configured tick counts directly, capped to their widths, so a count of
    // 0 shows as 0 rather than the 1 tick TestTicks uses.
    wr16(page.data() + 364, static_cast<uint16_t>(std::min<uint32_t>(t.collectTicks, 0xFFFF)));
    page[367] = 0x5B;               // off-line capabilities: immediate, self-tests
    wr16(page.data() + 368, 0x0003);
    page[370] = 0x01;               // error logging
    page[372] = static_cast<uint8_t>(std::min<uint32_t>(t.shortTicks, 255));
    page[373] = static_cast<uint8_t>(std::min<uint32_t>(t.extendedTicks, 255));
    CloseChecksum(page);
    return page;
}

std::vector<uint8_t> DriveSmartThresholds(const SimDrive& d) {
    std::vector<uint8_t> page(512, 0);
    wr16(page.data(), 0x0010);
    const std::vector<SimSmartAttr> attrs = DriveAttributes(d);
    for (size_t i = 0; i < attrs.size(); ++i) {
        // Uses the same attribute list and 12-byte stride as DriveSmartData, so each threshold
        // entry lines up with its data entry.
        page[2 + 12 * i] = attrs[i].id;
        page[3 + 12 * i] = attrs[i].threshold;
    }
    CloseChecksum(page);
    return page;
}

std::vector<uint8_t> DriveRwTestStatus(const SimDrive& d, uint64_t tick) {
    _RWTEST_STATUS s;
    // Zeroed first, so any state other than kStarted, kStopped included, yields an all-zero
    // record.
    std::memset(&s, 0, sizeof s);
    const SimDriveTests& t = d.tests;
    if (t.rw == SimDriveTests::Rw::kStarted) {
        const uint64_t len = static_cast<uint64_t>(t.rwPercent) * std::max<uint32_t>(t.rwTicksPerPercent, 1);
        // Elapsed ticks are clamped at the test length, which freezes the counts once the test
        // finishes.
        const uint64_t done = std::min<uint64_t>(tick - t.rwStart, len);
        s.state = done < len ? RWTEST_RUNNING : RWTEST_FINISHED;
        // A rate of 0 falls back to the default for the drive's kind.
        const uint32_t readRate = t.rwReadRate ? t.rwReadRate : (t.solidState ? 50000 : 15000);
        const uint32_t writeRate = t.rwWriteRate ? t.rwWriteRate : (t.solidState ? 45000 : 14000);
        s.readRate = readRate;
        s.writeRate = writeRate;
        // Errors are found as the test goes over the drive.
        s.readErrors = static_cast<uint32_t>(static_cast<uint64_t>(t.rwReadErrors) * done / (len ? len : 1));
        s.writeErrors = static_cast<uint32_t>(static_cast<uint64_t>(t.rwWriteErrors) * done / (len ? len : 1));
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&s);
    // The reply is the struct's raw bytes, so _RWTEST_STATUS alone sets its length and layout.
    return std::vector<uint8_t>(p, p + sizeof s);
}

bool DriveOfIndex(const SimState& st, uint8_t index, DriveAddr* out) {
    if (!st.IsSas()) {
        // Without SAS the index is the slot number, valid below driveSlotCount.
        if (index >= st.sys.driveSlotCount) return false;
        out->enclosure = 0;
        out->slot = index;
        return true;
    }
    unsigned n = 0;
    for (size_t e = 0; e < st.enclosures.size(); ++e) {
        const SimEnclosure& enc = st.enclosures[e];
        // Enclosures of other types take no indexes; all slots of the rest count, empty or not.
        if (enc.type < 1 || enc.type > 3) continue;
        for (unsigned s = 0; s < enc.slotCount; ++s, ++n)
            if (n == index) {
                out->enclosure = static_cast<uint8_t>(e);
                out->slot = static_cast<uint8_t>(s);
                return true;
            }
    }
    return false;
}

void InstallDriveHandlers(SimController& c) { c.SetHandler(CMD_PASSTHRU, Passthru); }

DriveKey ParseDriveTestKey(const std::string& key, const std::string& value, SimDriveTests* t, std::string* msg) {
    // Stores the message and returns kBad, so each branch can reject in one statement.
    auto bad = [msg](const std::string& text) {
        *msg = text;
        return DriveKey::kBad;
    };
    uint64_t v = 0;
    // Parses `value` into v against `max`; on failure it writes a message naming the key and
    // returns false.
    auto number = [&](uint64_t max, const std::string& what) {
        if (ParseNumber(value, max, &v)) return true;
        *msg = "'" + key + "' needs " + what + ", not '" + value + "'";
        return false;
    };
    if (key == "ssd") {
        const std::string l = Lower(value);
        // Matching is case-insensitive, so "Yes" and "ON" count.
        if (l == "1" || l == "yes" || l == "true" || l == "on") t->solidState = true;
        else if (l == "0" || l == "no" || l == "false" || l == "off") t->solidState = false;
        else return bad("'ssd' needs 0 or 1 (yes/no), not '" + value + "'");
        return DriveKey::kOk;
    }
    if (key == "smart_attr") {
        if (Lower(value) == "none") {
            // Both the defaults and earlier scenario attributes go; later smart_attr lines add
            // attributes while the defaults stay dropped.
            t->attrsCleared = true;
            t->attrs.clear();
            return DriveKey::kOk;
        }
        std::istringstream in(value);
        std::vector<std::string> f;
        for (std::string w; in >> w;) f.push_back(w);
        // Fields missing from the text keep these defaults, so a five-field line takes flags
        // 0x0032. For example, "5 100 100 10 3" gives ID 5, value 100, worst 100, threshold 10 and
        // raw 3.
        uint64_t n[6] = {0, 100, 100, 0, 0, 0x0032};
        const uint64_t max[6] = {255, 255, 255, 255, 0xFFFFFFFFFFFFull, 0xFFFF};
        bool ok = f.size() == 5 || f.size() == 6;
        for (size_t i = 0; ok && i < f.size(); ++i) ok = ParseNumber(f[i], max[i], &n[i]);
        // ID 0 is refused, as are a wrong field count and any field over its maximum, such as a
        // raw value wider than 48 bits.
        if (!ok || n[0] == 0)
            return bad("smart_attr needs 'ID VALUE WORST THRESHOLD RAW [FLAGS]' (ID 1-255, RAW up to 48 bits) or 'none'");
        SimSmartAttr a;
        a.id = static_cast<uint8_t>(n[0]);
        a.value = static_cast<uint8_t>(n[1]);
        a.worst = static_cast<uint8_t>(n[2]);
        a.threshold = static_cast<uint8_t>(n[3]);
        a.raw = n[4];
        a.flags = static_cast<uint16_t>(n[5]);
        // Repeating an ID overwrites it, so the limit applies only to new IDs.
        auto it = std::find_if(t->attrs.begin(), t->attrs.end(), [&](const SimSmartAttr& x) { return x.id == a.id; });
        if (it != t->attrs.end()) *it = a;
        else if (t->attrs.size() >= kSmartEntries) return bad("a drive has at most 30 SMART attributes");
        else t->attrs.push_back(a);
        return DriveKey::kOk;
    }
    if (key == "selftest_ticks") {
        const std::vector<std::string> parts = Split(value, ',');
        uint64_t s = 0, e = 0;
        // Split trims each part, so "30, 600" is accepted; both lengths must be 1 to 1000000.
        if (parts.size() != 2 || !ParseNumber(parts[0], 1000000, &s) || !ParseNumber(parts[1], 1000000, &e) || !s || !e)
            return bad("selftest_ticks needs 'SHORT,EXTENDED' (1 to 1000000 ticks each)");
        t->shortTicks = static_cast<uint32_t>(s);
        t->extendedTicks = static_cast<uint32_t>(e);
        return DriveKey::kOk;
    }
    if (key == "collect_ticks") {
        if (!ParseNumber(value, 1000000, &v) || v == 0) return bad("collect_ticks needs a number of ticks from 1 to 1000000");
        t->collectTicks = static_cast<uint32_t>(v);
        return DriveKey::kOk;
    }
    if (key == "selftest_result") {
        if (!number(15, "a status nibble from 0 to 15")) return DriveKey::kBad;
        // Stored as given; DriveSelfTestStatus shifts it into the upper nibble once a test
        // finishes.
        t->selfTestResult = static_cast<uint8_t>(v);
        return DriveKey::kOk;
    }
    if (key == "rwtest_ticks") {
        if (!ParseNumber(value, 1000000, &v) || v == 0) return bad("rwtest_ticks needs ticks per percent from 1 to 1000000");
        t->rwTicksPerPercent = static_cast<uint32_t>(v);
        return DriveKey::kOk;
    }
    struct {
        const char* key;
        uint32_t* field;
    } const counters[] = {{"rwtest_read_rate", &t->rwReadRate},
                          {"rwtest_write_rate", &t->rwWriteRate},
                          {"rwtest_read_errors", &t->rwReadErrors},
                          {"rwtest_write_errors", &t->rwWriteErrors}};
    // Each key writes its own field; a rate of 0 makes DriveRwTestStatus use its default.
    for (const auto& c : counters)
        if (key == c.key) {
            if (!number(0xFFFFFFFFull, "a number from 0 to 4294967295")) return DriveKey::kBad;
            *c.field = static_cast<uint32_t>(v);
            return DriveKey::kOk;
        }
    if (key == "fail") {
        static const struct {
            const char* name;
            DriveOp op;
        } kOps[] = {{"identify", DriveOp::kIdentify}, {"smart", DriveOp::kSmartData},
                    {"thresholds", DriveOp::kThresholds}, {"prepare", DriveOp::kPrepare},
                    {"selftest", DriveOp::kSelfTest},   {"rwtest", DriveOp::kRwStart},
                    {"rwstop", DriveOp::kRwStop},       {"rwstatus", DriveOp::kRwStatus},
                    {"scsi", DriveOp::kScsi}};
        // Each "fail" line replaces the whole set, and an empty value leaves it empty. On an
        // unknown name, the names before it stay in the set.
        t->failing.clear();
        for (const std::string& item : Split(value, ',')) {
            const std::string l = Lower(item);
            bool found = false;
            for (const auto& o : kOps)
                if (l == o.name) {
                    t->failing.insert(o.op);
                    found = true;
                }
            if (!found)
                return bad("unknown operation '" + item +
                           "' in fail (identify, smart, thresholds, prepare, selftest, rwtest, rwstop, rwstatus, scsi)");
        }
        return DriveKey::kOk;
    }
    if (key == "fail_status") {
        // The reply carries this letter as its status.
        if (value.size() != 1 || value[0] < 'B' || value[0] > 'T') return bad("fail_status needs a status letter B to T");
        t->failStatus = value[0];
        return DriveKey::kOk;
    }
    // Keys outside this set return kUnknown rather than kBad.
    return DriveKey::kUnknown;
}

}  // namespace sim
}  // namespace zv
