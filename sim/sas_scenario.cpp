/*
 * Parses a line-based scenario text into a SasScenario (adapter settings plus the simulated
 * devices, fault rules and events) and copies a parsed scenario into a simulated adapter.
 * Parser::Run reads one line at a time. It strips '#' comments outside quotes, lets each "[kind
 * N]" header choose the record that later "key = value" lines fill, and passes those lines to Key
 * or DiskKey, which check each value before storing it. Check runs only after the last line, so
 * sections may refer to ones defined further down. It fills defaults, checks where disks sit and
 * what enclosures refer to, and only then writes the held-back events into the ring.
 * ParseSasScenario works on a local copy, so the caller's scenario changes only on success.
 */
#include "sim/sas_scenario.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "proto/sas_protocol.h"

namespace zv {
namespace sim {

namespace {

// Carriage returns are trimmed too, so CRLF files parse like LF ones. A string of only blanks
// gives "".
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Each char is cast to unsigned char first, because std::tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A value in double quotes keeps its spaces and '#'.
std::string Unquote(const std::string& v) {
    // Strips the quotes only when both ends carry one. Inner quotes have no escape and stay as
    // they are.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

// Each '"' flips the quoted state, so a '#' inside a quoted value is kept. The check runs after
// the flip, so a '#' right after an opening quote is already inside it.
std::string StripComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// Each part is trimmed. std::getline drops a trailing empty field, so "a," gives {"a"} while ",a"
// gives {"", "a"}, and "" gives no parts.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(Trim(part));
    return out;
}

// strtoull with base 0 accepts decimal, 0x hex and leading-zero octal, so "010" reads as 8. Signs
// are refused up front because strtoull would negate a '-' value. errno catches values beyond 64
// bits and *end catches trailing text.
bool Number(const std::string& s, uint64_t max, uint64_t* out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno || *end || v > max) return false;
    *out = v;
    return true;
}

// Case-insensitive. For any other word it returns false and leaves *out untouched.
bool Flag(const std::string& s, bool* out) {
    const std::string l = Lower(s);
    if (l == "1" || l == "yes" || l == "on" || l == "true") return *out = true, true;
    if (l == "0" || l == "no" || l == "off" || l == "false") return *out = false, true;
    return false;
}

// "YYYY-MM-DD hh:mm:ss" in the packed form of event entries.
bool PackedTime(const std::string& s, uint32_t* out) {
    int y, mo, d, h, mi, se;
    char tail;
    // The extra %c makes sscanf return 7 when anything follows the seconds, so "12:00:00x" is
    // refused.
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6) return false;
    // The day is only range-checked to 1..31, not against the month.
    if (y < 2000 || y > 2031 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59 || h < 0 ||
        mi < 0 || se < 0)
        return false;
    *out = SasPackedTime(y, mo, d, h, mi, se);
    return true;
}

// "name:value[:flags]" lists of sensors.
bool Sensors(const std::string& s, bool supplies, bool temperatures, std::vector<SimSesSensor>* out) {
    // Cleared first, so repeating the key replaces the list instead of appending to it.
    out->clear();
    for (const std::string& item : Split(s, ',')) {
        if (item.empty()) continue;
        std::vector<std::string> f = Split(item, ':');
        if (f.size() < 2 || f.size() > 3 || f[0].empty()) return false;
        SimSesSensor x;
        x.name = f[0];
        uint64_t v = 0;
        if (supplies) {
            const std::string l = Lower(f[1]);
            if (l != "ok" && l != "failed") return false;
            x.value = l == "ok";
        } else if (temperatures && Lower(f[1]) == "na") {
            x.reading = false;
        } else if (!Number(f[1], 100000, &v)) {
            return false;
        } else {
            x.value = static_cast<int32_t>(v);
        }
        if (f.size() == 3) {
            if (!temperatures || !Number(f[2], 255, &v)) return false;
            x.flags = static_cast<uint8_t>(v);
        }
        out->push_back(x);
    }
    return true;
}

// Keeps the current section (kind_, target_), the line count used in messages, the header line of
// each disk, enclosure and fail section for Check's messages, and the events, which are held back
// until Check succeeds.
class Parser {
public:
    Parser(const std::string& origin, SasScenario* out) : origin_(origin), sc_(out) {}

    // Stops at the first error, with err set to "origin:line: message". Keys are lower-cased, and
    // values are trimmed before unquoting, so a quoted value keeps its inner spaces.
    bool Run(const std::string& text, std::string* err) {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            const std::string l = Trim(StripComment(raw));
            if (l.empty()) continue;
            if (l.front() == '[') {
                if (l.back() != ']') return Fail("a section header ends with ']'", err);
                if (!Section(Trim(l.substr(1, l.size() - 2)), err)) return false;
                continue;
            }
            const size_t eq = l.find('=');
            if (eq == std::string::npos) return Fail("expected 'key = value'", err);
            if (!Key(Lower(Trim(l.substr(0, eq))), Unquote(Trim(l.substr(eq + 1))), err)) return false;
        }
        return Check(err);
    }

private:
    // Uses line_ as it stands. Check sets line_ to a section's header line before each test, so
    // its errors point at that header.
    bool Fail(const std::string& msg, std::string* err) {
        *err = origin_ + ":" + std::to_string(line_) + ": " + msg;
        return false;
    }
    bool Bad(const std::string& key, const std::string& what, const std::string& value, std::string* err) {
        return Fail("'" + key + "' needs " + what + ", not '" + value + "'", err);
    }

    // Words are split on single spaces, so "[disk  0]" with two spaces yields an empty middle word
    // and is refused as a bad header.
    bool Section(const std::string& head, std::string* err) {
        std::vector<std::string> w = Split(head, ' ');
        kind_ = Lower(w.empty() ? "" : w[0]);
        uint64_t idx = 0;
        const bool hasIdx = w.size() == 2 && Number(w[1], 255, &idx);
        if (w.size() > 2 || (w.size() == 2 && !hasIdx)) return Fail("bad section header '[" + head + "]'", err);
        target_ = static_cast<uint8_t>(idx);
        // Fails when the number is missing or outside lo..hi.
        auto need = [&](uint64_t lo, uint64_t hi, const char* what) {
            if (!hasIdx || idx < lo || idx > hi)
                return Fail(std::string("[") + kind_ + " N] needs " + what, err);
            return true;
        };
        // These kinds may repeat. Each [event] and [fail] appends a fresh entry for the keys that
        // follow. A number after event or fail is accepted but not used.
        if (kind_ == "adapter" || kind_ == "event" || kind_ == "fail") {
            if (hasIdx && kind_ == "adapter") return Fail("[adapter] takes no number", err);
            if (kind_ == "event") events_.emplace_back();
            if (kind_ == "fail") {
                sc_->topology.faults.emplace_back();
                faultLines_.push_back(line_);
            }
            return true;
        }
        std::map<std::string, int>& seen = sections_;
        // Duplicates are keyed on kind plus parsed number, so "[disk 03]" repeats "[disk 3]". A
        // header without a number counts as number 0.
        if (seen[kind_ + std::to_string(idx)]++) return Fail("section '[" + head + "]' given twice", err);
        if (kind_ == "disk") {
            if (!need(0, 127, "a target from 0 to 127")) return false;
            SimSasDisk d;
            d.target = target_;
            // Defaults come from the target. For target 5 the address is 0x5000C50000000500 and
            // the serial is "SN1005".
            d.sasAddress = 0x5000C50000000000ull + (static_cast<uint64_t>(target_) << 8);
            d.serial = "SN" + std::to_string(1000 + target_);
            d.model = "Disk";
            d.firmware = "0001";
            d.blocks = 976773168;   // 500 GB
            diskLines_[target_] = line_;
            sc_->topology.disks[target_] = d;
            return true;
        }
        if (kind_ == "pm") {
            // The accepted range comes from the kSasFirstPm/kSasPmCount constants. The message
            // text is fixed.
            if (!need(kSasFirstPm, kSasFirstPm + kSasPmCount - 1, "a target from 144 to 151")) return false;
            sc_->topology.pms[target_].target = target_;
            return true;
        }
        if (kind_ == "expander") {
            if (!need(kSasFirstExpander, kSasFirstExpander + kSasExpanderCount - 1, "a target from 136 to 143"))
                return false;
            sc_->topology.expanders[target_].target = target_;
            return true;
        }
        if (kind_ == "enclosure") {
            if (!need(kSasFirstEnclosure, kSasFirstEnclosure + kSasEnclosureCount - 1, "a target from 128 to 136"))
                return false;
            // Refuses a target that a [disk] section already holds.
            if (sc_->topology.disks.count(target_)) return Fail("target used twice", err);
            sc_->topology.enclosures[target_].target = target_;
            encLines_[target_] = line_;
            return true;
        }
        return Fail("unknown section '[" + head + "]'", err);
    }

    // Each setter is written as num(...) && (assignment, true), so a field is written only after
    // its value passes. Keys that no branch matches fall through to the unknown-key failure at the
    // end.
    bool Key(const std::string& k, const std::string& v, std::string* err) {
        uint64_t n = 0;
        bool b = false;
        auto num = [&](uint64_t max) {
            if (!Number(v, max, &n)) return Bad(k, "a number from 0 to " + std::to_string(max), v, err);
            return true;
        };
        auto flag = [&]() {
            if (!Flag(v, &b)) return Bad(k, "yes or no", v, err);
            return true;
        };
        if (kind_ == "adapter") {
            SimSasAdapterState& a = sc_->adapter;
            if (k == "device_id") return num(0xFFFF) && ((a.deviceId = static_cast<uint16_t>(n)), true);
            if (k == "vendor_id") return num(0xFFFF) && ((a.vendorId = static_cast<uint16_t>(n)), true);
            if (k == "ports") return num(255) && ((a.portCount = static_cast<uint8_t>(n)), true);
            if (k == "chip_revision") return num(255) && ((a.chipRevision = static_cast<uint8_t>(n)), true);
            if (k == "max_devices") return num(255) && ((a.maxDevices = static_cast<uint8_t>(n)), true);
            if (k == "max_expanders") return num(255) && ((a.maxExpanders = static_cast<uint8_t>(n)), true);
            if (k == "max_pm") return num(255) && ((a.maxPortMultipliers = static_cast<uint8_t>(n)), true);
            if (k == "options") return num(0xFFFFFFFF) && ((a.configFlags = static_cast<uint32_t>(n)), true);
            if (k == "flash_size") {
                // At most 16 MiB (16777216) and a multiple of kSasFlashBlockSize.
                if (!num(16u << 20)) return false;
                if (n % kSasFlashBlockSize) return Bad(k, "a multiple of 512", v, err);
                a.flashSize = static_cast<uint32_t>(n);
                return true;
            }
            if (k == "clock") {
                // Overrides the default clock set in ParseSasScenario.
                if (!PackedTime(v, &sc_->topology.clock)) return Bad(k, "a time \"YYYY-MM-DD hh:mm:ss\"", v, err);
                return true;
            }
        } else if (kind_ == "pm") {
            SimSasPm& p = sc_->topology.pms[target_];
            if (k == "vendor_id") return num(0xFFFF) && ((p.vendorId = static_cast<uint16_t>(n)), true);
            if (k == "device_id") return num(0xFFFF) && ((p.deviceId = static_cast<uint16_t>(n)), true);
            if (k == "product_rev") return num(255) && ((p.productRev = static_cast<uint8_t>(n)), true);
            if (k == "pm_rev") return num(255) && ((p.pmRev = static_cast<uint8_t>(n)), true);
            if (k == "ports") return num(15) && ((p.ports = static_cast<uint8_t>(n)), true);
        } else if (kind_ == "expander") {
            SimSasExpander& x = sc_->topology.expanders[target_];
            // Longer strings are cut silently to 8, 16 and 4 characters.
            if (k == "vendor") return (x.vendor = v.substr(0, 8)), true;
            if (k == "product") return (x.product = v.substr(0, 16)), true;
            if (k == "revision") return (x.revision = v.substr(0, 4)), true;
            if (k == "sas_address") return num(UINT64_MAX) && ((x.sasAddress = n), true);
            if (k == "phys") return num(255) && ((x.phys = static_cast<uint8_t>(n)), true);
        } else if (kind_ == "enclosure") {
            SimSasEnclosure& e = sc_->topology.enclosures[target_];
            if (k == "vendor") return (e.vendor = v.substr(0, 8)), true;
            if (k == "product") return (e.product = v.substr(0, 16)), true;
            if (k == "revision") return (e.revision = v.substr(0, 4)), true;
            if (k == "expander") {
                if (!num(255)) return false;
                // 0 means no expander. Whether the expander is defined is checked later in Check,
                // because its section may come after this one.
                if (n && (n < kSasFirstExpander || n >= kSasFirstExpander + kSasExpanderCount))
                    return Bad(k, "an expander target from 136 to 143 (or 0)", v, err);
                e.expander = static_cast<uint8_t>(n);
                return true;
            }
            if (k == "slots") return num(255) && ((e.slots = static_cast<uint8_t>(n)), true);
            if (k == "slot_names") return (e.slotNames = Split(v, ',')), true;
            if (k == "voltages" || k == "fans" || k == "supplies" || k == "temperatures") {
                // Binds a reference to the list this key names, so Sensors fills the enclosure's
                // own vector.
                std::vector<SimSesSensor>& list = k == "voltages" ? e.voltages
                                                  : k == "fans"   ? e.fans
                                                  : k == "supplies" ? e.supplies
                                                                    : e.temperatures;
                if (!Sensors(v, k == "supplies", k == "temperatures", &list))
                    return Bad(k, "a list of name:value", v, err);
                if (list.size() > 255) return Bad(k, "at most 255 elements", v, err);
                return true;
            }
            if (k == "busy") return flag() && ((e.busy = b), true);
            if (k == "ident") return flag() && ((e.ident = b), true);
            if (k == "microcode") return flag() && ((e.downloadMicrocode = b), true);
            if (k == "microcode_status") return num(255) && ((e.microcodeStatus = static_cast<uint8_t>(n)), true);
            if (k == "microcode_additional")
                return num(255) && ((e.microcodeAdditional = static_cast<uint8_t>(n)), true);
        } else if (kind_ == "disk") {
            return DiskKey(k, v, err);
        } else if (kind_ == "event") {
            // Safe to use back(): Section pushed an entry when the [event] header was read.
            SimSasEvent& e = events_.back();
            if (k == "time") {
                if (!PackedTime(v, &e.time)) return Bad(k, "a time \"YYYY-MM-DD hh:mm:ss\"", v, err);
                return true;
            }
            // Stores the count with bit 31 set. The 0x7FFFFFFF cap keeps the count below that bit;
            // for example seconds = 90 gives 0x8000005A.
            if (k == "seconds") return num(0x7FFFFFFF) && ((e.time = 0x80000000u | static_cast<uint32_t>(n)), true);
            if (k == "kind") return num(255) && ((e.kind = static_cast<uint8_t>(n)), true);
            if (k == "target") return num(0xFFFF) && ((e.target = static_cast<uint16_t>(n)), true);
            if (k == "type") return num(0xFFFF) && ((e.type = static_cast<uint16_t>(n)), true);
            if (k == "location") return num(0xFFFF) && ((e.location = static_cast<uint16_t>(n)), true);
            // hasError is set as well, so an explicit error of 0 still counts as present.
            if (k == "error") return num(UINT64_MAX) && ((e.error = n), (e.hasError = true), true);
        } else if (kind_ == "fail") {
            // fn, target and page stay -1 unless given, and -1 matches anything.
            SimSasFault& f = sc_->topology.faults.back();
            if (k == "code") return num(255) && ((f.code = static_cast<uint8_t>(n)), true);
            if (k == "fn") return num(255) && ((f.fn = static_cast<int>(n)), true);
            if (k == "target") return num(255) && ((f.target = static_cast<int>(n)), true);
            if (k == "page") return num(255) && ((f.page = static_cast<int>(n)), true);
            if (k == "skip") return num(1000000) && ((f.skip = static_cast<int>(n)), true);
            if (k == "count") return num(1000000) && ((f.count = static_cast<int>(n)), true);
            if (k == "drop") return flag() && ((f.drop = b), true);
            if (k == "status") {
                // Only one upper-case letter is accepted. Without this key the rule keeps 'H'.
                if (v.size() != 1 || v[0] < 'A' || v[0] > 'Z') return Bad(k, "one letter A to Z", v, err);
                f.status = v[0];
                return true;
            }
        } else {
            return Fail("'" + k + "' outside a section", err);
        }
        return Fail("unknown key '" + k + "' in [" + kind_ + "]", err);
    }

    bool DiskKey(const std::string& k, const std::string& v, std::string* err) {
        // The record already exists because Section created it for this target.
        SimSasDisk& d = sc_->topology.disks[target_];
        uint64_t n = 0;
        bool b = false;
        auto num = [&](uint64_t max) {
            if (!Number(v, max, &n)) return Bad(k, "a number from 0 to " + std::to_string(max), v, err);
            return true;
        };
        auto flag = [&]() {
            if (!Flag(v, &b)) return Bad(k, "yes or no", v, err);
            return true;
        };
        // Turns decimal gigabytes (1e9 bytes) into 512-byte blocks, truncated. For example 1000
        // gives 1953125000 and 256 gives 500000000. !(g > 0) also refuses NaN, and anything above
        // 1e6 GB is refused.
        auto gb = [&](const std::string& s, uint64_t* blocks) {
            char* end = nullptr;
            errno = 0;
            double g = std::strtod(s.c_str(), &end);
            if (errno || end == s.c_str() || *end || !(g > 0) || g > 1e6) return false;
            *blocks = static_cast<uint64_t>(g * 1e9 / 512.0);
            return true;
        };
        if (k == "interface") {
            const std::string l = Lower(v);
            if (l != "sata" && l != "sas") return Bad(k, "sata or sas", v, err);
            d.sata = l == "sata";
            return true;
        }
        if (k == "type") return num(255) && ((d.deviceType = static_cast<uint8_t>(n)), true);
        if (k == "model") return (d.model = v.substr(0, 40)), true;
        if (k == "serial") return (d.serial = v.substr(0, 20)), true;
        if (k == "firmware") return (d.firmware = v.substr(0, 8)), true;
        if (k == "capacity") {
            if (!gb(v, &d.blocks)) return Bad(k, "gigabytes above 0", v, err);
            return true;
        }
        if (k == "blocks") return num(UINT64_MAX) && ((d.blocks = n), true);
        if (k == "rotation") {
            // The kRotationSolidState value also makes Check add TRIM to a SATA disk's default
            // capabilities.
            if (Lower(v) == "ssd") return (d.rotation = kRotationSolidState), true;
            return num(0xFFFF) && ((d.rotation = static_cast<uint16_t>(n)), true);
        }
        if (k == "sas_address") return num(UINT64_MAX) && ((d.sasAddress = n), true);
        if (k == "capabilities") return num(0xFFFFFFFF) && ((d.capabilities = static_cast<uint32_t>(n)), true);
        if (k == "in_map") return flag() && ((d.inMap = b), true);
        // Sets attachment and parent together. If a disk names both pm and enclosure, the later
        // key wins. port and slot count only for the matching attachment.
        if (k == "pm") return num(255) && ((d.attachment = kSasAttachPm), (d.parent = static_cast<uint8_t>(n)), true);
        if (k == "port") return num(15) && ((d.port = static_cast<uint8_t>(n)), true);
        if (k == "enclosure")
            return num(255) && ((d.attachment = kSasAttachEnclosure), (d.parent = static_cast<uint8_t>(n)), true);
        if (k == "slot") return num(255) && ((d.slot = static_cast<uint8_t>(n)), true);
        if (k == "write_cache") return flag() && ((d.writeCache = b), true);
        if (k == "smart") return flag() && ((d.smart = b), true);
        if (k == "link") {
            // When num already failed, this Bad call replaces its message with "1, 2 or 3". The n
            // == 0 test turns away the one value num lets through.
            if (!num(3) || n == 0) return Bad(k, "1, 2 or 3", v, err);
            d.linkRate = static_cast<uint8_t>(n);
            return true;
        }
        // Example: "luns = 100" gives one extra unit of 195312500 blocks. An empty item is refused
        // by gb. The limit of 16 is checked after the whole list is parsed.
        if (k == "luns") {
            d.luns.clear();
            for (const std::string& item : Split(v, ',')) {
                uint64_t blocks = 0;
                if (!gb(item, &blocks)) return Bad(k, "a list of capacities in gigabytes", v, err);
                d.luns.push_back(blocks);
            }
            if (d.luns.size() > 16) return Bad(k, "at most 16 logical units", v, err);
            return true;
        }
        if (k == "download") return flag() && ((d.downloadMicrocode = b), true);
        if (k == "self_test") return flag() && ((d.selfTestRunning = b), true);
        if (k == "smart_status") {
            if (!num(0xFFFFFFFF)) return false;
            // Stores the lowest byte first: 0x11223344 becomes {0x44, 0x33, 0x22, 0x11}.
            for (int i = 0; i < 4; ++i) d.smartStatus[i] = static_cast<uint8_t>(n >> (8 * i));
            return true;
        }
        // Each entry needs exactly five fields. The first four are 0..255 and raw may use up to 48
        // bits. The limit of 30 is checked after parsing.
        if (k == "smart_attrs") {
            d.attrs.clear();
            for (const std::string& item : Split(v, ',')) {
                std::vector<std::string> f = Split(item, ':');
                uint64_t x[5];
                if (f.size() != 5) return Bad(k, "id:value:worst:threshold:raw entries", v, err);
                for (int i = 0; i < 5; ++i)
                    if (!Number(f[i], i == 4 ? 0xFFFFFFFFFFFFull : 255, &x[i]))
                        return Bad(k, "id:value:worst:threshold:raw entries", v, err);
                d.attrs.push_back({static_cast<uint8_t>(x[0]), static_cast<uint8_t>(x[1]), static_cast<uint8_t>(x[2]),
                                   static_cast<uint8_t>(x[3]), x[4]});
            }
            if (d.attrs.size() > 30) return Bad(k, "at most 30 attributes", v, err);
            return true;
        }
        return Fail("unknown key '" + k + "' in [disk]", err);
    }

    bool Check(std::string* err) {
        SimSasTopology& t = sc_->topology;
        std::set<std::pair<int, int>> used;
        for (auto& kv : t.disks) {
            SimSasDisk& d = kv.second;
            line_ = diskLines_[kv.first];
            // Capabilities of 0 mean "derive from the interface", so an explicit "capabilities =
            // 0" is also replaced. SATA disks get NCQ, 1.5G and 3.0G links, write cache, LBA48 and
            // SMART (plus TRIM if solid state). SAS disks get 3.0G and 6.0G links, write cache,
            // LBA48 and SMART.
            if (d.capabilities == 0)
                d.capabilities = d.sata ? (kHdCapNcq | kHdCap15G | kHdCap30G | kHdCapWriteCache | kHdCapLba48 |
                                           kHdCapSmart | (d.rotation == kRotationSolidState ? kHdCapTrim : 0))
                                        : (kHdCap30G | kHdCap60G | kHdCapWriteCache | kHdCapLba48 | kHdCapSmart);
            // Only SATA disks without their own smart_attrs get these four attributes.
            if (d.attrs.empty() && d.sata)
                d.attrs = {{1, 100, 100, 6, 0}, {5, 100, 100, 36, 0}, {9, 97, 97, 0, 2613}, {194, 36, 45, 0, 36}};
            if (d.attachment == kSasAttachPm) {
                auto pm = t.pms.find(d.parent);
                if (pm == t.pms.end()) return Fail("disk behind port multiplier " + std::to_string(d.parent) +
                                                       ", which is not defined", err);
                // The port is checked only when the port multiplier declares a nonzero port count.
                if (pm->second.ports && d.port >= pm->second.ports) return Fail("port beyond the port count", err);
            } else if (d.attachment == kSasAttachEnclosure) {
                auto e = t.enclosures.find(d.parent);
                if (e == t.enclosures.end())
                    return Fail("disk in enclosure " + std::to_string(d.parent) + ", which is not defined", err);
                if (d.slot >= e->second.slots) return Fail("slot beyond the enclosure's slots", err);
            } else {
                // Directly attached disks have no place to check and skip the duplicate test.
                continue;
            }
            // A place is (parent target, port or slot). Two disks on the same port of one
            // multiplier, or in the same slot of one enclosure, fail here.
            if (!used.insert({d.parent, d.attachment == kSasAttachPm ? d.port : d.slot}).second)
                return Fail("two disks in one place", err);
        }
        for (auto& kv : t.enclosures) {
            line_ = encLines_[kv.first];
            if (kv.second.expander && !t.expanders.count(kv.second.expander))
                return Fail("enclosure " + std::to_string(kv.first) + " behind an expander that is not defined", err);
        }
        for (size_t i = 0; i < t.faults.size(); ++i) {
            line_ = faultLines_[i];
            // A code of 0 is the unset default, and a rule without a code is refused.
            if (t.faults[i].code == 0) return Fail("a [fail] section needs 'code'", err);
        }
        // Events go into the ring in file order, and only once every check has passed.
        for (const SimSasEvent& e : events_) t.AddEvent(e);
        return true;
    }

    std::string origin_;
    SasScenario* sc_;
    int line_ = 0;
    std::string kind_;
    uint8_t target_ = 0;
    // Counts each "kind+number" header seen, to find repeated sections.
    std::map<std::string, int> sections_;
    std::map<uint8_t, int> diskLines_;
    std::map<uint8_t, int> encLines_;
    // Runs in step with topology.faults by index, giving each rule its header line.
    std::vector<int> faultLines_;
    std::vector<SimSasEvent> events_;
};

}  // namespace

// The default clock is set before parsing, so a scenario without a clock key gets it. out is
// assigned only when Run succeeds.
bool ParseSasScenario(const std::string& text, const std::string& origin, SasScenario* out, std::string* err) {
    SasScenario sc;
    sc.topology.clock = SasPackedTime(2024, 1, 31, 12, 0, 0);
    Parser p(origin, &sc);
    if (!p.Run(text, err)) return false;
    *out = sc;
    return true;
}

bool LoadSasScenarioFile(const std::string& path, SasScenario* out, std::string* err) {
    // Opened in binary mode so the bytes arrive unchanged. CRs are trimmed during parsing.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *err = path + ": cannot read the file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Messages name only the part after the last '/': "conf/a.sas" is reported as "a.sas".
    const size_t slash = path.find_last_of('/');
    return ParseSasScenario(ss.str(), slash == std::string::npos ? path : path.substr(slash + 1), out, err);
}

// Replaces the adapter's state and topology as a whole, and resets its flash to the scenario's
// flash_size.
void ApplySasScenario(const SasScenario& sc, SimSasAdapter* adapter) {
    adapter->State() = sc.adapter;
    adapter->ResetFlash(sc.adapter.flashSize);
    adapter->Topology() = sc.topology;
}

// A port multiplier 144 holding SATA disks 0 and 1, an expander 136 with enclosure 128 holding SAS
// disk 2 (slot 0, one extra unit) and SATA disk 3 (slot 2), and two events logged before the
// default clock.
const char* DefaultSasScenarioText() {
    return R"(# The adapter of the default simulated machine.
[adapter]
clock = "2024-01-31 12:00:00"

[pm 144]
vendor_id = 0x197B
device_id = 0x0325
product_rev = 2
pm_rev = 1
ports = 5

[disk 0]
interface = sata
model = "Movra ST1000 SATA"
serial = PMA0001
firmware = FW10
capacity = 1000
pm = 144
port = 0

[disk 1]
interface = sata
model = "Movra SSD 256"
serial = PMA0002
firmware = SSD3
capacity = 256
rotation = ssd
pm = 144
port = 1

[expander 136]
vendor = Movra
product = "SAS2 Expander"
revision = 0102
sas_address = 0x5001B4D50000003F
phys = 24

[enclosure 128]
vendor = Movra
product = "JBOD Enclosure"
revision = 0100
expander = 136
slots = 4
voltages = "5V:5000, 12V:12000"
fans = "Fan 1:4800, Fan 2:5100"
supplies = "PSU 1:ok, PSU 2:ok"
temperatures = "Backplane:31, Ambient:na"

[disk 2]
interface = sas
model = "Movra SAS 600"
serial = SAS0003
firmware = S600
capacity = 600
rotation = 15000
enclosure = 128
slot = 0
luns = 100

[disk 3]
interface = sata
model = "Movra ST2000 SATA"
serial = SAT0004
firmware = FW20
capacity = 2000
enclosure = 128
slot = 2

[event]
time = "2024-01-31 11:58:00"
kind = 7
type = 1

[event]
time = "2024-01-31 11:59:30"
kind = 2
target = 3
location = 0x0002
type = 1
)";
}

}  // namespace sim
}  // namespace zv
