/*
 * Reads a text scenario, made of sections and key = value lines, into a Scenario: the simulated
 * controller's state plus its fault rules. Run sends each line, once comments and blanks are
 * stripped, to one of two places. Header picks the current section and creates its record, and
 * KeyValue passes the pair to that section's handler, which fills the record. Handlers store
 * values straight into the state as the file is read, except setup writes, which are queued until
 * the layout is known. Finish then cross-checks drives, RAID sets, volumes and sensors, applies
 * the setup and network data and calls Derive. The first error stops parsing and is reported as
 * "origin:line: message".
 */
#include "sim/scenario.h"
#include "sim/sim_drives.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>

#include "kivlib/setup_records.h"
#include "proto/protocol.h"
#include "sim/scenario_net.h"
#include "sim/scenario_values.h"

namespace zv {
namespace sim {

namespace scn {

// Strips spaces, tabs and carriage returns from both ends. Newlines never reach here because
// getline removes them, but a file with CRLF endings leaves a '\r' on each line.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Lowercases ASCII letters only and leaves other bytes unchanged, so section names, keys and word
// values match without regard to case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Removes a comment ('#' outside double quotes).
std::string StripComment(const std::string& line) {
    // Tracks whether the scan is inside double quotes. Inside quotes a backslash skips the next
    // character, so an escaped quote does not end the quoted run. Example: `name = "a#b" # c`
    // becomes `name = "a#b" `.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == '\\' && quoted && i + 1 < line.size()) ++i;
        else if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// Uses strtoull with base 0, so it accepts decimal, 0x hex and leading-0 octal: "0x1F" gives 31
// and "010" gives 8. A leading sign or space is refused first because strtoull would skip the
// space or negate a '-' value instead of failing.
bool ParseU64(const std::string& s, uint64_t max, uint64_t* out) {
    if (s.empty() || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // An unchanged end pointer means no digits were read, a nonzero *end means trailing text such
    // as "12abc", and errno catches values past 64 bits.
    if (errno != 0 || end == s.c_str() || *end != 0 || v > max) return false;
    *out = v;
    return true;
}

// Follows the same base rules as ParseU64 but is signed. The range check runs on the long long
// result, so "3000000000" fails instead of wrapping.
bool ParseI32(const std::string& s, int32_t* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Matching is case-insensitive, so "Yes" and "ON" are accepted. Any other word, such as "2", fails
// and leaves *out unchanged.
bool ParseBool(const std::string& s, bool* out) {
    std::string l = Lower(s);
    if (l == "1" || l == "yes" || l == "true" || l == "on") { *out = true; return true; }
    if (l == "0" || l == "no" || l == "false" || l == "off") { *out = false; return true; }
    return false;
}

// A value in double quotes may hold spaces, '#' and the escapes \" and \\.
bool ParseText(const std::string& s, std::string* out) {
    // A quoted value loses its quotes, and a backslash takes the next character literally:
    // `"a\"b"` gives a"b. An unquoted value is returned as it stands, so that path never fails.
    if (s.size() >= 1 && s[0] == '"') {
        // A lone `"` or a value without a closing quote is refused.
        if (s.size() < 2 || s.back() != '"') return false;
        std::string r;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            // The i + 2 bound keeps the closing quote from being consumed by an escape. A
            // backslash directly before it is copied as a plain character.
            if (s[i] == '\\' && i + 2 < s.size()) r += s[++i];
            else r += s[i];
        }
        *out = r;
        return true;
    }
    *out = s;
    return true;
}

// Decimal gigabytes to 512-byte blocks.
bool ParseGigabytes(const std::string& s, uint64_t* blocks) {
    // Example: "1" gives 1e9 / 512 = 1953125 blocks, and "1.5" gives 2929687 because the cast
    // truncates the .5. A very small value can truncate to 0 blocks, which Finish reports as a
    // missing capacity. The 1e9 ceiling keeps the product well inside uint64.
    if (s.empty() || s[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    double gb = std::strtod(s.c_str(), &end);
    if (errno != 0 || end == s.c_str() || *end != 0 || !(gb > 0) || gb > 1e9) return false;
    *blocks = static_cast<uint64_t>(gb * 1000.0 * 1000.0 * 1000.0 / 512.0);
    return true;
}

bool ParseIpv4(const std::string& s, uint8_t out[4]) {
    std::istringstream in(s);
    std::string part;
    int i = 0;
    while (std::getline(in, part, '.')) {
        uint64_t v;
        if (i >= 4 || !ParseU64(part, 255, &v)) return false;
        out[i++] = static_cast<uint8_t>(v);
    }
    // getline yields no empty part after a trailing '.', so "1.2.3.4." would otherwise pass with
    // four parts. For an empty string the loop never runs, and i == 4 fails before back() is
    // reached.
    return i == 4 && s.back() != '.';
}

// Splits on commas and trims each item. Empty items are kept as empty strings ("1,,2" gives "1",
// "", "2"), so the callers' parsers reject them. An empty input gives an empty vector.
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> r;
    std::istringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) r.push_back(Trim(item));
    return r;
}

// "SLOT" or "ENCLOSURE:SLOT"; `withEnclosure` tells which form was used.
bool ParseAddr(const std::string& s, DriveAddr* a, bool* withEnclosure) {
    // "3" gives enclosure 0, slot 3, and "1:4" gives enclosure 1, slot 4. Spaces around the colon
    // are allowed and each part must be 0 to 255. On failure *a is left unchanged.
    size_t colon = s.find(':');
    uint64_t e = 0, sl = 0;
    if (colon == std::string::npos) {
        if (!ParseU64(Trim(s), 255, &sl)) return false;
        *withEnclosure = false;
    } else {
        if (!ParseU64(Trim(s.substr(0, colon)), 255, &e) || !ParseU64(Trim(s.substr(colon + 1)), 255, &sl))
            return false;
        *withEnclosure = true;
    }
    a->enclosure = static_cast<uint8_t>(e);
    a->slot = static_cast<uint8_t>(sl);
    return true;
}

// Tokens are separated by whitespace, and each is one or two hex digits with an optional 0x: "01
// a0 0xff" gives {1, 160, 255}. "123" or a bare "0x" fails. out is cleared first, and an input
// with no tokens returns false.
bool ParseHexBytes(const std::string& s, std::vector<uint8_t>* out) {
    std::istringstream in(s);
    std::string tok;
    out->clear();
    while (in >> tok) {
        if (tok.size() > 2 && tok[0] == '0' && (tok[1] == 'x' || tok[1] == 'X')) tok = tok.substr(2);
        if (tok.empty() || tok.size() > 2) return false;
        char* end = nullptr;
        unsigned long v = std::strtoul(tok.c_str(), &end, 16);
        if (*end != 0) return false;
        out->push_back(static_cast<uint8_t>(v));
    }
    return !out->empty();
}

}  // namespace scn

namespace {

using namespace scn;

// kNone is the state before the first header; any key seen there is refused.
enum class Section {
    kNone, kController, kDrive, kEnclosure, kRaidSet, kVolume, kEvent, kSensor, kSetup, kFault,
    kNetwork, kHostName, kHostFilter,
};

// One instance parses one text. It holds the current section and the key of the record being
// filled, remembers where each record was defined so Finish can report lines, and collects setup
// writes until the end.
class Parser {
public:
    Parser(const std::string& origin, Scenario* out) : origin_(origin), sc_(out) {}

    // Lines are counted from 1, blank and comment lines included, so reported numbers match the
    // file. A line starting with '[' is a header; every other line must be key = value.
    bool Run(const std::string& text, std::string* err) {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            std::string l = Trim(StripComment(raw));
            if (l.empty()) continue;
            std::string msg;
            bool ok = l[0] == '[' ? Header(l, &msg) : KeyValue(l, &msg);
            if (!ok) {
                *err = origin_ + ":" + std::to_string(line_) + ": " + msg;
                return false;
            }
        }
        std::string msg;
        int badLine = 0;
        if (!Finish(&msg, &badLine)) {
            *err = origin_ + (badLine > 0 ? ":" + std::to_string(badLine) : std::string()) + ": " + msg;
            return false;
        }
        return true;
    }

private:
    SimState& st() { return sc_->state; }

    bool Header(const std::string& l, std::string* msg) {
        if (l.back() != ']') return Fail(msg, "section header must end with ']'");
        // The name is the first word, lowercased; the argument is the trimmed rest. For example,
        // "[Drive 1:3]" gives "drive" and "1:3".
        std::string inner = Trim(l.substr(1, l.size() - 2));
        size_t sp = inner.find_first_of(" \t");
        std::string name = Lower(inner.substr(0, sp));
        std::string arg = sp == std::string::npos ? "" : Trim(inner.substr(sp));
        static const struct { const char* name; Section s; bool needsArg; } kSections[] = {
            {"controller", Section::kController, false}, {"drive", Section::kDrive, true},
            {"enclosure", Section::kEnclosure, true},    {"raidset", Section::kRaidSet, true},
            {"volume", Section::kVolume, true},          {"event", Section::kEvent, false},
            {"sensor", Section::kSensor, false},         {"setup", Section::kSetup, false},
            {"fault", Section::kFault, false},
            {"network", Section::kNetwork, false},       {"hostname", Section::kHostName, false},
            {"hostfilter", Section::kHostFilter, false},
        };
        // Starts as a null pointer of the table's element type. The loop points it at the matching
        // entry and leaves it null when the name is unknown.
        const auto* def = static_cast<decltype(&kSections[0])>(nullptr);
        for (const auto& d : kSections)
            if (name == d.name) def = &d;
        if (!def) return Fail(msg, "unknown section [" + name + "]");
        if (def->needsArg && arg.empty()) return Fail(msg, "section [" + name + "] needs an index, e.g. [" + name + " 0]");
        if (!def->needsArg && !arg.empty()) return Fail(msg, "section [" + name + "] takes no index");
        // The section is set before its index is validated, but a failing index ends the whole
        // parse, so no key is ever stored under a bad header.
        section_ = def->s;
        uint64_t idx = 0;
        switch (section_) {
        case Section::kController:
            if (haveController_) return Fail(msg, "second [controller] section");
            haveController_ = true;
            break;
        case Section::kDrive: {
            bool withEnc = false;
            if (!ParseAddr(arg, &addr_, &withEnc)) return Fail(msg, "bad drive address '" + arg + "' (SLOT or ENCLOSURE:SLOT)");
            // A repeated address is refused. A default SimDrive is inserted so later keys have a
            // record, and the line and the address form are kept for Finish.
            if (st().drives.count(addr_)) return Fail(msg, "drive " + arg + " defined twice");
            st().drives[addr_] = SimDrive();
            driveLine_[addr_] = line_;
            driveWithEnc_[addr_] = withEnc;
            break;
        }
        case Section::kEnclosure:
            if (!ParseU64(arg, 254, &idx)) return Fail(msg, "bad enclosure index '" + arg + "'");
            // Enclosures are positions in a vector that drive addresses and sensors refer to.
            // Indices must therefore come as 0, 1, 2 and so on, each once, up to 254.
            if (idx != st().enclosures.size())
                return Fail(msg, "enclosures must be numbered 0, 1, 2... in order (expected " +
                                     std::to_string(st().enclosures.size()) + ")");
            st().enclosures.emplace_back();
            break;
        case Section::kRaidSet:
            if (!ParseU64(arg, 255, &idx)) return Fail(msg, "bad RAID set index '" + arg + "'");
            // index_ selects the RAID set, or below the volume, that the following keys fill. Any
            // number from 0 to 255 is allowed, and gaps are permitted.
            index_ = static_cast<uint8_t>(idx);
            if (st().raidSets.count(index_)) return Fail(msg, "RAID set " + arg + " defined twice");
            st().raidSets[index_] = SimRaidSet();
            raidLine_[index_] = line_;
            break;
        case Section::kVolume:
            if (!ParseU64(arg, 255, &idx)) return Fail(msg, "bad volume index '" + arg + "'");
            index_ = static_cast<uint8_t>(idx);
            if (st().volumes.count(index_)) return Fail(msg, "volume " + arg + " defined twice");
            st().volumes[index_] = SimVolume();
            volumeLine_[index_] = line_;
            break;
        case Section::kEvent:
            // Event and sensor sections take no index. Each header appends a fresh record, and the
            // keys after it fill the last one.
            st().events.emplace_back();
            break;
        case Section::kSensor:
            st().sensors.emplace_back();
            sensorLine_.push_back(line_);
            break;
        // Each [hostname] or [hostfilter] header opens a new record in net_, together with its
        // line. [network] needs no setup here.
        case Section::kHostName: net_.BeginHostName(line_); break;
        case Section::kHostFilter: net_.BeginHostFilter(line_); break;
        default:
            break;
        }
        return true;
    }

    bool KeyValue(const std::string& l, std::string* msg) {
        // Splits at the first '=', so a value may itself contain '='. The key is trimmed and
        // lowercased; the value is trimmed but keeps its case.
        size_t eq = l.find('=');
        if (eq == std::string::npos) return Fail(msg, "expected 'key = value'");
        key_ = Lower(Trim(l.substr(0, eq)));
        val_ = Trim(l.substr(eq + 1));
        if (key_.empty()) return Fail(msg, "missing key before '='");
        switch (section_) {
        case Section::kNone: return Fail(msg, "'" + key_ + "' outside any section");
        case Section::kController: return Controller(msg);
        case Section::kDrive: return Drive(msg);
        case Section::kEnclosure: return Enclosure(msg);
        case Section::kRaidSet: return RaidSet(msg);
        case Section::kVolume: return Volume(msg);
        case Section::kEvent: return Event(msg);
        case Section::kSensor: return Sensor(msg);
        case Section::kSetup: return Setup(msg);
        case Section::kFault: return Fault(msg);
        case Section::kNetwork: return net_.Network(key_, val_, line_, msg);
        case Section::kHostName: return net_.HostName(key_, val_, msg);
        case Section::kHostFilter: return net_.HostFilter(key_, val_, msg);
        }
        // Reached only for a Section value outside the switch.
        return false;
    }

    // ---- value helpers (report the current key) ----
    bool Fail(std::string* msg, const std::string& text) {
        *msg = text;
        return false;
    }
    bool Num(std::string* msg, uint64_t max, uint64_t* v) {
        // Failure messages name the key and the allowed range, for example "'slots' needs a number
        // from 0 to 255, not 'x'".
        if (!ParseU64(val_, max, v)) return Fail(msg, "'" + key_ + "' needs a number from 0 to " + std::to_string(max) + ", not '" + val_ + "'");
        return true;
    }
    template <typename T>
    bool NumInto(std::string* msg, T* dst, uint64_t max) {
        // The value is checked against max before the narrowing cast, so callers pass a max that
        // fits T.
        uint64_t v;
        if (!Num(msg, max, &v)) return false;
        *dst = static_cast<T>(v);
        return true;
    }
    bool Le32Into(std::string* msg, le32* dst) {
        uint64_t v;
        if (!Num(msg, 0xFFFFFFFFull, &v)) return false;
        *dst = static_cast<uint32_t>(v);
        return true;
    }
    // Delegates to the bool overload and stores 1 or 0.
    bool Flag(std::string* msg, uint8_t* dst) {
        bool b;
        if (!Flag(msg, &b)) return false;
        *dst = b ? 1 : 0;
        return true;
    }
    bool Flag(std::string* msg, bool* dst) {
        if (!ParseBool(val_, dst)) return Fail(msg, "'" + key_ + "' needs 0 or 1 (yes/no), not '" + val_ + "'");
        return true;
    }
    bool Text(std::string* msg, std::string* dst, size_t maxLen) {
        std::string t;
        // The length limit applies to the text after the quotes and escapes are removed.
        if (!ParseText(val_, &t)) return Fail(msg, "unterminated quoted text");
        if (t.size() > maxLen) return Fail(msg, "'" + key_ + "' is longer than " + std::to_string(maxLen) + " characters");
        *dst = t;
        return true;
    }
    bool TextField(std::string* msg, uint8_t* dst, size_t width) {
        std::string t;
        // The field width doubles as the longest text allowed, and PutText then writes the text
        // into that fixed-width byte field.
        if (!Text(msg, &t, width)) return false;
        PutText(dst, width, t);
        return true;
    }
    bool Unknown(std::string* msg) { return Fail(msg, "unknown key '" + key_ + "' here"); }

    // ---- sections ----
    bool Controller(std::string* msg) {
        sSYSTEM_INFO& s = st().sys;
        const std::string& k = key_;
        if (k == "name") return Text(msg, &st().scenarioName, 64);
        if (k == "identification") return Text(msg, &st().identification, 20);
        if (k == "model") {
            if (!Text(msg, &st().model, 8)) return false;
            // model fills controllerName only until controller_name has been seen. controller_name
            // given after model overwrites it, and model given after controller_name leaves it
            // alone.
            if (!controllerNameSet_) PutText(s.controllerName, sizeof s.controllerName, st().model);
            return true;
        }
        if (k == "controller_name") {
            controllerNameSet_ = true;
            return TextField(msg, s.controllerName, sizeof s.controllerName);
        }
        if (k == "name_suffix") return TextField(msg, s.controllerNameSuffix, sizeof s.controllerNameSuffix);
        if (k == "vendor") return Text(msg, &st().vendor, 40);
        if (k == "serial") return TextField(msg, s.serialNumber, sizeof s.serialNumber);
        if (k == "firmware") return TextField(msg, s.firmwareVersion, sizeof s.firmwareVersion);
        if (k == "bootrom") return TextField(msg, s.bootRomVersion, sizeof s.bootRomVersion);
        if (k == "password") {
            // Allows up to 15 characters, letters and digits only; an empty password passes.
            if (!Text(msg, &st().password, 15)) return false;
            for (char c : st().password)
                if (!std::isalnum(static_cast<unsigned char>(c))) return Fail(msg, "password may hold only 0-9, A-Z, a-z");
            return true;
        }
        if (k == "interface") {
            if (!NumInto(msg, &s.interfaceType, 4)) return false;
            // NumInto bounds only from above, so 0 is refused here, leaving 1 to 4.
            if (s.interfaceType == 0) return Fail(msg, "interface must be 1 (ATA), 2 (SATA), 3 (SAS) or 4");
            return true;
        }
        if (k == "slots") return NumInto(msg, &s.driveSlotCount, 255);
        if (k == "max_raidsets") return NumInto(msg, &s.maxRaidSets, 255);
        if (k == "max_volumes") return NumInto(msg, &s.maxVolumeSets, 255);
        if (k == "ethernet") return Flag(msg, &s.hasEthernet);
        if (k == "ip") {
            if (!ParseIpv4(val_, s.ipAddress)) return Fail(msg, "bad IPv4 address '" + val_ + "'");
            return true;
        }
        if (k == "composite") return Flag(msg, &s.compositeVolumes);
        if (k == "raid6") return Flag(msg, &s.raid6Support);
        if (k == "utc_clock") return Flag(msg, &s.utcClock);
        if (k == "ecc") return Flag(msg, &s.eccMemory);
        // host_mode is 0 or 1, and max_sata_mode is 0 to 3.
        if (k == "host_mode") return NumInto(msg, &s.hostMode, 1);
        if (k == "max_sata_mode") return NumInto(msg, &s.maxSataMode, 3);
        if (k == "platform") return NumInto(msg, &s.platformCode, 255);
        if (k == "event_capacity") return Le32Into(msg, &s.eventCapacity);
        if (k == "cpu_mhz") return Le32Into(msg, &s.cpuClockMHz);
        if (k == "icache") return Le32Into(msg, &s.iCacheSize);
        if (k == "dcache") return Le32Into(msg, &s.dCacheSize);
        if (k == "scache") return Le32Into(msg, &s.sCacheSize);
        if (k == "memory_mb") return Le32Into(msg, &s.memorySizeMB);
        if (k == "memory_mhz") return Le32Into(msg, &s.memoryClockMHz);
        if (k == "sas_address") {
            uint64_t v;
            // Accepts the full 64-bit range, in any base ParseU64 takes, such as a 0x-prefixed hex
            // address.
            if (!Num(msg, UINT64_MAX, &v)) return false;
            s.controllerSasAddress = v;
            return true;
        }
        // Background tasks, the clock of the events and the monitor extras.
        SimRuntime& rt = st().runtime;
        if (k == "task_clock") {
            const std::string v = Lower(val_);
            // The comparison is case-insensitive because of Lower; "Manual" selects
            // TaskClock::kManual.
            if (v == "request") rt.clock = TaskClock::kRequest;
            else if (v == "sysinfo") rt.clock = TaskClock::kSysInfo;
            else if (v == "manual") rt.clock = TaskClock::kManual;
            else return Fail(msg, "task_clock must be request, sysinfo or manual");
            return true;
        }
        if (k == "task_step") {
            if (!NumInto(msg, &rt.progressStep, 1000)) return false;
            // A step of 0 is refused, leaving 1 to 1000.
            if (rt.progressStep == 0) return Fail(msg, "task_step must be 1 to 1000");
            return true;
        }
        if (k == "tick_seconds") return NumInto(msg, &rt.tickSeconds, 86400);
        if (k == "clock") {
            std::string t;
            if (!Text(msg, &t, 19)) return false;
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
            char extra = 0;
            // The trailing %c makes sscanf return 7 when anything follows the seconds, so
            // "2010-01-01 00:00:00x" fails. The Text limit of 19 is exactly the length of the
            // pattern. A date that DateToSeconds rejects gives the same message.
            if (std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &se, &extra) != 6 ||
                !DateToSeconds(y, mo, d, h, mi, se, &rt.clockBase))
                return Fail(msg, "clock needs \"YYYY-MM-DD HH:MM:SS\" between 2000 and 2031");
            return true;
        }
        if (k == "battery") return NumInto(msg, &rt.batteryLevel, 255);
        if (k == "ups") {
            if (!NumInto(msg, &rt.upsStatus, 255)) return false;
            // Every other byte from 0 to 255 is accepted.
            if (rt.upsStatus == 0x55) return Fail(msg, "ups cannot be 0x55 (that byte starts the battery block)");
            return true;
        }
        if (k == "drive_ready_bit") {
            uint8_t b = 0;
            if (!Flag(msg, &b)) return false;
            st().driveReadyBit = b != 0;
            return true;
        }
        if (k == "setup_layout") {
            if (Lower(val_) == "none") {
                // -1 means the controller has no setup layout. Without this key the layout stays
                // kLayoutFromIdentity and is resolved in FinishSetup.
                setupLayout_ = -1;
                return true;
            }
            uint64_t v;
            // The ceiling is kSetupLayouts - 1; the message states it as 0 to 3.
            if (!ParseU64(val_, kSetupLayouts - 1, &v)) return Fail(msg, "setup_layout must be 0 to 3 or none");
            setupLayout_ = static_cast<int>(v);
            return true;
        }
        if (k == "setup_long_writes") return Flag(msg, &st().setupLongWrites);
        if (k == "rtc") {
            std::string t;
            if (!Text(msg, &t, 19)) return false;
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
            char extra = 0;
            if (std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &se, &extra) != 6 ||
                !RtcDateToSeconds(y, mo, d, h, mi, se, &st().rtcSeconds))
                return Fail(msg, "rtc needs \"YYYY-MM-DD HH:MM:SS\" between 2000 and 2099");
            return true;
        }
        if (k == "rtc_12h") return Flag(msg, &st().rtc12Hour);
        if (k == "reset_ms") return NumInto(msg, &st().resetSilenceMs, 600000);
        // The firmware store: a download block that fails.
        if (k == "firmware_fail_block") return NumInto(msg, &st().firmwareStore.failBlock, kFwMaxBlocks - 1);
        if (k == "firmware_fail_status") {
            // Takes exactly one character and uppercases it, so "c" is stored as 'C'. Longer or
            // empty values become 0 and fail the range check.
            const char l = val_.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(val_[0]))) : 0;
            if (l < 'B' || l > 'T') return Fail(msg, "firmware_fail_status must be a letter B to T");
            st().firmwareStore.failStatus = l;
            return true;
        }
        if (k == "mac") {
            // The hardware address: the same six bytes the fibre ports'
            // names are formed from.
            if (!ParseHardwareAddress(val_, s.fibreNameSeed)) return Fail(msg, "mac needs six hex bytes");
            return true;
        }
        if (k == "fibre_seed") {
            std::vector<uint8_t> b;
            // ParseHexBytes must yield exactly six tokens; for example, "00 11 22 33 44 55" passes
            // and five bytes fail.
            if (!ParseHexBytes(val_, &b) || b.size() != 6) return Fail(msg, "fibre_seed needs six hex bytes");
            for (int i = 0; i < 6; ++i) s.fibreNameSeed[i] = b[i];
            return true;
        }
        return Unknown(msg);
    }

    bool Drive(std::string* msg) {
        // The header already inserted this address, so operator[] finds the existing record.
        SimDrive& d = st().drives[addr_];
        const std::string& k = key_;
        if (k == "model") return Text(msg, &d.model, 40);
        if (k == "serial") return Text(msg, &d.serial, 20);
        if (k == "firmware") return Text(msg, &d.firmware, 8);
        // capacity takes raw blocks, and capacity_gb converts decimal gigabytes into the same
        // field. Whichever appears later wins.
        if (k == "capacity") return Num(msg, UINT64_MAX, &d.capacity);
        if (k == "capacity_gb") {
            if (!ParseGigabytes(val_, &d.capacity)) return Fail(msg, "capacity_gb needs a positive number of gigabytes");
            return true;
        }
        if (k == "state") {
            // "member" maps to DS_FREE, the same value as "free".
            static const struct { const char* n; uint16_t v; } kStates[] = {
                {"free", DS_FREE}, {"hotspare", DS_HOTSPARE}, {"failed", DS_FAILED},
                {"passthrough", DS_PASSTHROUGH}, {"offline", DS_OFFLINE}, {"member", DS_FREE},
            };
            for (const auto& s : kStates)
                if (Lower(val_) == s.n) {
                    d.state = s.v;
                    return true;
                }
            uint64_t v;
            // A numeric state word must have a nonzero low byte: 0x0100 is refused and 0x0101 is
            // accepted.
            if (!ParseU64(val_, 0xFFFF, &v) || (v & 0xFF) == 0)
                return Fail(msg, "state must be free, hotspare, failed, passthrough, offline or a nonzero state word");
            d.state = static_cast<uint16_t>(v);
            return true;
        }
        if (k == "hotspare") {
            std::string v = Lower(val_);
            if (v == "global") d.hotSpareScope = 0;
            else if (v == "raidset") d.hotSpareScope = 1;
            else if (v == "enclosure") d.hotSpareScope = 2;
            else return Fail(msg, "hotspare must be global, raidset or enclosure");
            // Also forces the state to DS_HOTSPARE, whatever an earlier state key set. A state key
            // placed after this one overrides it again.
            d.state = DS_HOTSPARE;
            return true;
        }
        if (k == "hotspare_raidset") return NumInto(msg, &d.hotSpareRaidSet, 0xFFFF);
        if (k == "media_errors") return NumInto(msg, &d.mediaErrors, 0xFFFFFFFFull);
        if (k == "timeouts") return NumInto(msg, &d.timeouts, 0xFFFFFFFFull);
        if (k == "sas_address") return Num(msg, UINT64_MAX, &d.sasAddress);
        if (k == "sata") {
            uint8_t b;
            if (!Flag(msg, &b)) return false;
            d.sata = b != 0;
            return true;
        }
        if (k == "rpm") return NumInto(msg, &d.rpm, 0xFFFF);
        if (k == "temperature") return NumInto(msg, &d.temperature, 255);
        // IDENTIFY, SMART and the drive tests (sim_drives.cpp).
        switch (ParseDriveTestKey(k, val_, &d.tests, msg)) {
        case DriveKey::kOk: return true;
        case DriveKey::kBad: return false;
        case DriveKey::kUnknown: break;
        }
        return Unknown(msg);
    }

    bool Enclosure(std::string* msg) {
        // Keys fill the enclosure from the most recent header, which is the last element of the
        // vector.
        SimEnclosure& e = st().enclosures.back();
        if (key_ == "vendor") return Text(msg, &e.vendor, 8);
        if (key_ == "product") return Text(msg, &e.product, 16);
        if (key_ == "revision") return Text(msg, &e.revision, 4);
        if (key_ == "type") return NumInto(msg, &e.type, 255);
        // Allows up to 32 slots; on SAS controllers Finish checks drive slots against this count.
        if (key_ == "slots") return NumInto(msg, &e.slotCount, 32);
        if (key_ == "battery") {
            int level = 0;
            if (!NumInto(msg, &level, 255)) return false;
            // The level is stored at the enclosure's own position, size() - 1, which matches its
            // header index.
            st().runtime.enclosureBattery[static_cast<int>(st().enclosures.size()) - 1] = level;
            return true;
        }
        return Unknown(msg);
    }

    bool RaidSet(std::string* msg) {
        SimRaidSet& r = st().raidSets[index_];
        const std::string& k = key_;
        if (k == "name") return Text(msg, &r.name, 16);
        if (k == "members") {
            // Each members key replaces any earlier list. The address form is not recorded here,
            // and Finish checks member enclosures on controllers that are not SAS.
            r.members.clear();
            for (const std::string& item : SplitList(val_)) {
                DriveAddr a;
                bool withEnc = false;
                if (!ParseAddr(item, &a, &withEnc)) return Fail(msg, "bad member '" + item + "' (SLOT or ENCLOSURE:SLOT)");
                r.members.push_back(a);
            }
            // "members =" with nothing after it yields an empty list and is refused here.
            if (r.members.empty() || r.members.size() > 32) return Fail(msg, "a RAID set has 1 to 32 members");
            return true;
        }
        if (k == "member_size") return Num(msg, UINT64_MAX, &r.memberSize);
        if (k == "degraded") return NumInto(msg, &r.degraded, 0xFFFFFFFFull);
        if (k == "state") return NumInto(msg, &r.state, 255);
        if (k == "prior_members") return NumInto(msg, &r.priorMemberCount, 32);
        if (k == "volume_limit") return NumInto(msg, &r.volumeLimitCode, 255);
        if (k == "free_segments") {
            // Each free_segments key replaces the earlier list. It holds up to 8 values of 32 bits
            // each.
            r.freeSegments.clear();
            for (const std::string& item : SplitList(val_)) {
                uint64_t v;
                if (!ParseU64(item, 0xFFFFFFFFull, &v)) return Fail(msg, "bad free segment '" + item + "'");
                r.freeSegments.push_back(static_cast<uint32_t>(v));
            }
            if (r.freeSegments.size() > 8) return Fail(msg, "at most 8 free segments");
            return true;
        }
        return Unknown(msg);
    }

    bool Volume(std::string* msg) {
        SimVolume& v = st().volumes[index_];
        const std::string& k = key_;
        if (k == "name") return Text(msg, &v.name, 16);
        // Any index from 0 to 255 is accepted here; Finish refuses a RAID set that is not defined.
        if (k == "raidset") return NumInto(msg, &v.raidSet, 255);
        if (k == "capacity") return Num(msg, UINT64_MAX, &v.capacity);
        if (k == "capacity_gb") {
            if (!ParseGigabytes(val_, &v.capacity)) return Fail(msg, "capacity_gb needs a positive number of gigabytes");
            return true;
        }
        if (k == "stripe") return NumInto(msg, &v.stripeBlocks, 0xFFFFFFFFull);
        if (k == "level") return NumInto(msg, &v.level, 255);
        if (k == "channel") return NumInto(msg, &v.channel, 127);
        if (k == "id") return NumInto(msg, &v.id, 255);
        if (k == "lun") return NumInto(msg, &v.lun, 255);
        if (k == "tagged") return Flag(msg, &v.tagged);
        if (k == "cache") return Flag(msg, &v.cache);
        if (k == "transfer") return NumInto(msg, &v.transferMode, 255);
        if (k == "members") return NumInto(msg, &v.memberCount, 255);
        if (k == "mapping") return NumInto(msg, &v.mapping, 255);
        if (k == "status") return NumInto(msg, &v.status, 0xFFFFFFFFull);
        // Allows 0 to 1000.
        if (k == "progress") return NumInto(msg, &v.progress, 1000);
        if (k == "rebuild_members") return NumInto(msg, &v.rebuildMembers, 0xFFFFFFFFull);
        if (k == "rebuilt_members") return NumInto(msg, &v.rebuiltMembers, 0xFFFFFFFFull);
        if (k == "flags") return NumInto(msg, &v.flags, 0xFFFFFFFFull);
        if (k == "subsets") return NumInto(msg, &v.subSetCount, 255);
        if (k == "key_type") return NumInto(msg, &v.keyType, 255);
        if (k == "key_assigned") return NumInto(msg, &v.keyAssigned, 255);
        if (k == "serial") return Text(msg, &v.serial, 16);
        if (k == "serial_late") {
            uint8_t b;
            if (!Flag(msg, &b)) return false;
            v.serialLate = b != 0;
            return true;
        }
        if (k == "word88") return NumInto(msg, &v.word88, 0xFFFFFFFFull);
        return Unknown(msg);
    }

    bool Event(std::string* msg) {
        SimEvent& e = st().events.back();
        const std::string& k = key_;
        if (k == "category") {
            static const char* kNames[] = {"none", "raidset", "volume", "device", "host", "hwmon", "other"};
            // The names map in order to 0 through 6. Any other value must be a number from 0 to
            // 255, and the error message then speaks of that range.
            for (uint8_t i = 0; i < 7; ++i)
                if (Lower(val_) == kNames[i]) {
                    e.category = i;
                    return true;
                }
            return NumInto(msg, &e.category, 255);
        }
        if (k == "code") return NumInto(msg, &e.code, 255);
        if (k == "channel") return NumInto(msg, &e.channel, 255);
        if (k == "time") return NumInto(msg, &e.time, 0xFFFFFFFFull);
        if (k == "elapsed") return NumInto(msg, &e.elapsed, 0xFFFFFFFFull);
        if (k == "errors") return NumInto(msg, &e.errors, 0xFFFFFFFFull);
        if (k == "name") return Text(msg, &e.name, 16);
        return Unknown(msg);
    }

    bool Sensor(std::string* msg) {
        SimSensor& s = st().sensors.back();
        const std::string& k = key_;
        if (k == "enclosure") {
            uint64_t v;
            if (!Num(msg, 254, &v)) return false;
            // Stored as an int; Finish checks it against the enclosures actually defined.
            s.enclosure = static_cast<int>(v);
            return true;
        }
        if (k == "kind") {
            static const char* kNames[] = {"slot", "voltage", "fan", "power", "temperature"};
            // The names map in order to kinds 0 through 4; numbers are not accepted here.
            for (uint8_t i = 0; i < 5; ++i)
                if (Lower(val_) == kNames[i]) {
                    s.kind = i;
                    return true;
                }
            return Fail(msg, "kind must be slot, voltage, fan, power or temperature");
        }
        if (k == "name") return Text(msg, &s.name, 24);
        if (k == "value" || k == "value_b") {
            // value and value_b share one parser and differ only in the target field.
            if (!ParseI32(val_, k == "value" ? &s.value : &s.valueB)) return Fail(msg, "'" + k + "' needs a signed 32-bit number");
            return true;
        }
        return Unknown(msg);
    }

    // [setup]: "size = N" sets the size of the setup data; "OFFSET = BYTES"
    // stores hex bytes ("01 02 ff") or a quoted text at a byte offset;
    // "field.N = BYTES" at the start of field N in the controller's layout.
    // Applied once the whole file is read (the layout may come later).
    bool Setup(std::string* msg) {
        if (key_ == "size") {
            uint64_t v;
            // An explicit size up to kMaxSetupBytes overrides the default size that the layout
            // gives.
            if (!Num(msg, kMaxSetupBytes, &v)) return false;
            setupSize_ = static_cast<int64_t>(v);
            return true;
        }
        SetupWrite w;
        w.line = line_;
        // A key such as field.3 names a layout field, from 0 to kSetupFieldCount - 1. Any other
        // key must be a byte offset below kMaxSetupBytes.
        const bool field = key_.compare(0, 6, "field.") == 0;
        if (field) {
            uint64_t f;
            if (!ParseU64(key_.substr(6), kSetupFieldCount - 1, &f))
                return Fail(msg, "setup fields are field.0 to field." + std::to_string(kSetupFieldCount - 1));
            w.field = static_cast<int>(f);
        } else if (!ParseU64(key_, kMaxSetupBytes - 1, &w.offset)) {
            return Fail(msg, "setup keys are 'size', a byte offset or field.N, not '" + key_ + "'");
        }
        // Quoted text is stored as its raw bytes, with no terminator; anything else must be hex
        // bytes.
        if (!val_.empty() && val_[0] == '"') {
            std::string t;
            if (!ParseText(val_, &t)) return Fail(msg, "unterminated quoted text");
            w.bytes.assign(t.begin(), t.end());
        } else if (!ParseHexBytes(val_, &w.bytes)) {
            return Fail(msg, "setup data must be hex bytes like '01 a0 ff' or a quoted text");
        }
        setupWrites_.push_back(w);
        return true;
    }

    // The setup data once the controller is known: the layout, its size,
    // then the writes in file order.
    bool FinishSetup(std::string* msg, int* badLine) {
        SimState& s = st();
        // kLayoutFromIdentity resolves through DefaultSetupLayout, while -1 stays "no layout".
        s.setupLayout = setupLayout_ == kLayoutFromIdentity ? s.DefaultSetupLayout() : setupLayout_;
        // Without a layout the data have no default size and no fields.
        const size_t size = setupSize_ >= 0 ? static_cast<size_t>(setupSize_)
                            : s.setupLayout >= 0 ? kSetupDataBytes[s.setupLayout] : 0;
        // Example: with no size key and layout 1, the data is kSetupDataBytes[1] zero bytes. With
        // no layout and no size it is empty, so every write fails the bounds check below.
        s.setup.assign(size, 0);
        for (const SetupWrite& w : setupWrites_) {
            *badLine = w.line;
            uint64_t at = w.offset;
            if (w.field >= 0) {
                if (s.setupLayout < 0)
                    return Fail(msg, "this controller has no setup layout (setup_layout = none, or model 7310/7320)");
                CFieldInfo f;
                // Looks up the field's offset and length in the layout; Exists() is false when the
                // layout has no such field.
                gettablefieldinfo(s.setupLayout, static_cast<uint32_t>(w.field), &f);
                if (!f.Exists())
                    return Fail(msg, "field " + std::to_string(w.field) + " is not in setup layout " +
                                         std::to_string(s.setupLayout));
                // Fewer bytes than the field holds fill its start, and the rest keeps whatever is
                // already there.
                if (w.bytes.size() > static_cast<uint64_t>(f.length))
                    return Fail(msg, "field " + std::to_string(w.field) + " holds " + std::to_string(f.length) +
                                         " bytes");
                at = static_cast<uint64_t>(f.offset);
            }
            // Example: a write of 4 bytes at offset 10 needs a size of at least 14.
            if (at + w.bytes.size() > s.setup.size())
                return Fail(msg, "setup data beyond its size (" + std::to_string(s.setup.size()) + " bytes)");
            // Writes are applied in file order, so a later overlapping write overwrites an earlier
            // one.
            for (size_t i = 0; i < w.bytes.size(); ++i) s.setup[static_cast<size_t>(at) + i] = w.bytes[i];
        }
        return true;
    }

    bool Fault(std::string* msg) {
        // Only 'rule' is a valid key. Each rule line appends one FaultRule, so one section can
        // hold several rules.
        if (key_ != "rule") return Unknown(msg);
        FaultRule r;
        std::string e;
        if (!ParseFaultRule(val_, &r, &e)) return Fail(msg, e);
        sc_->faults.push_back(r);
        return true;
    }

    // Cross-checks once everything is read.
    bool Finish(std::string* msg, int* badLine) {
        SimState& s = st();
        // These checks run after the whole file is read, so sections may appear in any order, for
        // example [controller] last.
        if (!haveController_) return Fail(msg, "no [controller] section");
        // IsSas decides which drive-address rules apply below.
        const bool sas = s.IsSas();
        for (const auto& kv : s.drives) {
            const DriveAddr& a = kv.first;
            *badLine = driveLine_[a];
            if (sas) {
                // On SAS controllers the drive's enclosure must be defined and its slot must be
                // below that enclosure's slot count.
                if (a.enclosure >= s.enclosures.size())
                    return Fail(msg, "drive in enclosure " + std::to_string(a.enclosure) + ", which is not defined");
                if (a.slot >= s.enclosures[a.enclosure].slotCount)
                    return Fail(msg, "slot " + std::to_string(a.slot) + " beyond the enclosure's slots");
            } else {
                // Otherwise any ENCLOSURE:SLOT form is refused, even "0:3", because the recorded
                // form is checked rather than the value. The slot must be below driveSlotCount.
                if (driveWithEnc_[a]) return Fail(msg, "ENCLOSURE:SLOT drive addresses need interface 3");
                if (a.slot >= s.sys.driveSlotCount)
                    return Fail(msg, "slot " + std::to_string(a.slot) + " beyond the controller's slots");
            }
            // Zero means neither capacity key was given, or capacity_gb truncated to 0.
            if (kv.second.capacity == 0) return Fail(msg, "drive needs a capacity");
        }
        if (!sas && !s.enclosures.empty()) {
            *badLine = 0;
            return Fail(msg, "enclosures need interface 3");
        }
        // Maps each member drive to its RAID set, so a drive used by a second set is refused with
        // the first set's index.
        std::map<DriveAddr, int> used;
        for (const auto& kv : s.raidSets) {
            *badLine = raidLine_[kv.first];
            if (kv.first >= s.sys.maxRaidSets) return Fail(msg, "RAID set index beyond max_raidsets");
            if (kv.second.members.empty()) return Fail(msg, "RAID set needs members");
            for (const DriveAddr& a : kv.second.members) {
                // Unlike drive headers, a member written "0:3" passes here, because only the
                // enclosure value is checked.
                if (!sas && a.enclosure != 0) return Fail(msg, "ENCLOSURE:SLOT members need interface 3");
                // A slot of 255 skips the existence and duplicate checks, so several missing
                // members may share it.
                if (a.slot == 255) continue;   // missing member
                if (!s.drives.count(a))
                    return Fail(msg, "member " + std::to_string(a.enclosure) + ":" + std::to_string(a.slot) + " is not a defined drive");
                if (used.count(a))
                    return Fail(msg, "member " + std::to_string(a.enclosure) + ":" + std::to_string(a.slot) +
                                         " already belongs to RAID set " + std::to_string(used[a]));
                used[a] = kv.first;
            }
        }
        for (const auto& kv : s.volumes) {
            *badLine = volumeLine_[kv.first];
            if (kv.first >= s.sys.maxVolumeSets) return Fail(msg, "volume index beyond max_volumes");
            if (kv.second.capacity == 0) return Fail(msg, "volume needs a capacity");
            // raidSet is checked against the sets defined, not against their members.
            if (!s.raidSets.count(kv.second.raidSet))
                return Fail(msg, "volume on RAID set " + std::to_string(kv.second.raidSet) + ", which is not defined");
        }
        for (size_t i = 0; i < s.sensors.size(); ++i) {
            *badLine = sensorLine_[i];
            // A sensor with a negative enclosure is not tied to an enclosure and is skipped.
            if (s.sensors[i].enclosure >= 0 && static_cast<size_t>(s.sensors[i].enclosure) >= s.enclosures.size())
                return Fail(msg, "sensor of an enclosure that is not defined");
        }
        // Setup runs after the structural checks, and network data is applied last. badLine is
        // then cleared so a later error carries no stale line.
        if (!FinishSetup(msg, badLine)) return false;
        if (!net_.Apply(s, msg, badLine)) return false;
        *badLine = 0;
        // An empty scenario name falls back to the model text.
        if (s.scenarioName.empty()) s.scenarioName = s.model;
        // Derive runs only when every check above has passed.
        s.Derive();
        return true;
    }

    std::string origin_;
    Scenario* sc_;
    // The current line number, also stored as the definition line of each record created.
    int line_ = 0;
    Section section_ = Section::kNone;
    bool haveController_ = false;
    bool controllerNameSet_ = false;
    // addr_ and index_ identify the record that the current section's keys fill.
    DriveAddr addr_;
    uint8_t index_ = 0;
    std::string key_, val_;
    // The definition lines of records, used only so Finish errors can point at the right header.
    std::map<DriveAddr, int> driveLine_;
    // Records whether a drive header used ENCLOSURE:SLOT, which only SAS controllers allow.
    std::map<DriveAddr, bool> driveWithEnc_;
    std::map<uint8_t, int> raidLine_, volumeLine_;
    std::vector<int> sensorLine_;

    // Setup data as the file gives it.
    static constexpr int kLayoutFromIdentity = -2;
    static constexpr uint64_t kMaxSetupBytes = 256 * kSetupPageSize;   // page numbers are one byte
    // One setup key = value line, held until FinishSetup places its bytes.
    struct SetupWrite {
        int line = 0;
        int field = -1;        // or a byte offset
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;
    };
    int setupLayout_ = kLayoutFromIdentity;
    // -1 means no size key was given, so the layout's default size applies.
    int64_t setupSize_ = -1;
    std::vector<SetupWrite> setupWrites_;
    // The management port, alert and fibre host sections.
    NetScenario net_;
};

}  // namespace

// Parses into a local Scenario and moves it into *out only on success, so the caller's scenario is
// untouched when parsing fails.
bool ParseScenario(const std::string& text, const std::string& origin, Scenario* out, std::string* err) {
    Scenario sc;
    Parser p(origin, &sc);
    if (!p.Run(text, err)) return false;
    *out = std::move(sc);
    return true;
}

bool LoadScenarioFile(const std::string& path, Scenario* out, std::string* err) {
    // Binary mode keeps any '\r' bytes, which Trim then removes from each line.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *err = path + ": cannot open";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        *err = path + ": read error";
        return false;
    }
    std::string text = ss.str();
    // Files over 1 << 20 = 1048576 bytes are refused before parsing.
    if (text.size() > (1u << 20)) {
        *err = path + ": file too large";
        return false;
    }
    // A NUL byte marks the input as not a text file.
    if (text.find('\0') != std::string::npos) {
        *err = path + ": not a text file";
        return false;
    }
    return ParseScenario(text, path, out, err);
}

}  // namespace sim
}  // namespace zv
