/*
 * Turns the text form of fault rules into FaultRule values and back, and keeps them in a
 * mutex-guarded FaultSet whose Match folds every rule that fits one request into a single
 * FaultPlan. ApplyFrameFaults then rewrites a reply frame from the frame-changing parts of that
 * plan. ExtendedFunctionOf reads the function byte of a code-31 request so Match can filter on it.
 * Match changes rule state as it goes: `after` counts down before a rule fires, `remaining` counts
 * down after it fires, and a fired silence rule sets a latch that only Clear resets.
 */
#include "sim/fault.h"

#include <cerrno>
#include <cstdlib>

namespace zv {
namespace sim {

namespace {

// Signs are rejected before strtoull sees them, because it would accept "-1" and wrap it to a huge
// value. Base 0 also accepts "0x10" and "010" (octal, 8). The digits must fill the whole string
// and fit in 32 bits, so "4294967296" fails.
bool ParseU32(const std::string& s, uint32_t* out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || end == s.c_str() || *end != 0 || v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// needsValue says whether the kind requires "=VALUE". The name is what ParseFaultRule compares
// against and what FaultRuleText prints; names are unique, so at most one entry matches.
struct KindName {
    FaultKind kind;
    const char* name;
    bool needsValue;
};
const KindName kKinds[] = {
    {FaultKind::kDrop, "drop", false},         {FaultKind::kDelay, "delay", true},
    {FaultKind::kDuplicate, "dup", false},     {FaultKind::kBadChecksum, "badsum", false},
    {FaultKind::kTruncate, "truncate", true},  {FaultKind::kOversize, "oversize", false},
    {FaultKind::kGarbage, "garbage", true},    {FaultKind::kNoise, "noise", true},
    {FaultKind::kStatus, "status", true},
    {FaultKind::kOtherPort, "otherport", false},
    {FaultKind::kSilence, "silence", false},   {FaultKind::kReset, "reset", false},
    {FaultKind::kDriverCode, "drv", true},     {FaultKind::kHostError, "hosterr", false},
    {FaultKind::kIoctl, "ioctl", false},       {FaultKind::kSignal, "signal", true},
};

}  // namespace

// Splits on every comma, so "drop," leaves an empty second part that fails as a bad option, and an
// empty text fails as an unknown kind. Part 0 is the kind with its value; every later part must be
// key=number. *out is written only after every part parses, and a repeated option overwrites the
// earlier one.
bool ParseFaultRule(const std::string& text, FaultRule* out, std::string* err) {
    FaultRule r;
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        size_t eq = p.find('=');
        std::string key = p.substr(0, eq);
        std::string val = eq == std::string::npos ? "" : p.substr(eq + 1);
        bool hasVal = eq != std::string::npos;
        if (i == 0) {
            const KindName* k = nullptr;
            for (const KindName& kn : kKinds)
                if (key == kn.name) k = &kn;
            if (!k) {
                *err = "unknown fault kind '" + key + "'";
                return false;
            }
            r.kind = k->kind;
            if (k->needsValue && !hasVal) {
                *err = "fault '" + key + "' needs a value (" + key + "=...)";
                return false;
            }
            // oversize is the only kind without needsValue that may still carry a value.
            if (!k->needsValue && hasVal && r.kind != FaultKind::kOversize) {
                *err = "fault '" + key + "' takes no value";
                return false;
            }
            if (r.kind == FaultKind::kStatus) {
                if (val.size() != 1 || val[0] < 'A' || val[0] > 'T') {
                    *err = "status fault needs one letter A to T";
                    return false;
                }
                r.letter = val[0];
            } else if (r.kind == FaultKind::kOversize) {
                // The default is set before parsing so that a bare "oversize" keeps it; the
                // 0xFFFFFF limit matches the three length bytes ApplyFrameFaults writes.
                r.value = 196609;
                if (hasVal && (!ParseU32(val, &r.value) || r.value > 0xFFFFFF)) {
                    *err = "oversize length must be a number up to 16777215";
                    return false;
                }
            } else if (hasVal && !ParseU32(val, &r.value)) {
                *err = "bad number '" + val + "' for fault '" + key + "'";
                return false;
            }
            if (r.kind == FaultKind::kDriverCode && (r.value == 0 || r.value == 1)) {
                *err = "drv takes a driver return code other than 0 and 1 (which mean success)";
                return false;
            }
            if (r.kind == FaultKind::kSignal && (r.value == 0 || r.value > 64)) {
                *err = "signal takes a signal number from 1 to 64";
                return false;
            }
            if (r.kind == FaultKind::kNoise && (r.value == 0 || r.value > 1400)) {
                *err = "noise takes 1 to 1400 bytes";
                return false;
            }
            if ((r.kind == FaultKind::kGarbage && r.value > 65536) ||
                (r.kind == FaultKind::kDelay && r.value > 600000)) {
                *err = "value too large for fault '" + key + "'";
                return false;
            }
            continue;
        }
        // An option must carry a number: "count" alone or "count=x" fails here.
        uint32_t v = 0;
        if (!hasVal || !ParseU32(val, &v)) {
            *err = "bad fault option '" + p + "'";
            return false;
        }
        if (key == "code") {
            if (v > 255) {
                *err = "command code must be 0 to 255";
                return false;
            }
            r.code = static_cast<int>(v);
        } else if (key == "fn") {
            if (v > 255) {
                *err = "function must be 0 to 255";
                return false;
            }
            r.fn = static_cast<int>(v);
        } else if (key == "ext") {
            if (v > 255) {
                *err = "extended function must be 0 to 255";
                return false;
            }
            r.ext = static_cast<int>(v);
        } else if (key == "count") {
            // The upper limit keeps the int cast positive, since -1 in remaining means unlimited.
            if (v == 0 || v > 0x7FFFFFFF) {
                *err = "count must be at least 1";
                return false;
            }
            r.remaining = static_cast<int>(v);
        } else if (key == "after") {
            if (v > 0x7FFFFFFF) {
                *err = "after takes 0 to 2147483647 requests";
                return false;
            }
            r.after = v;
        } else {
            *err = "unknown fault option '" + key + "'";
            return false;
        }
    }
    *out = r;
    return true;
}

// Builds text that ParseFaultRule accepts again. The value is printed only for kinds that carry
// one; after and count are printed from the rule's current counters, so a rule taken from a
// running set shows what is left.
std::string FaultRuleText(const FaultRule& rule) {
    std::string s;
    for (const KindName& kn : kKinds)
        if (kn.kind == rule.kind) s = kn.name;
    if (rule.kind == FaultKind::kStatus) s += std::string("=") + rule.letter;
    else if (rule.kind == FaultKind::kDelay || rule.kind == FaultKind::kTruncate ||
             rule.kind == FaultKind::kGarbage || rule.kind == FaultKind::kNoise ||
             rule.kind == FaultKind::kOversize || rule.kind == FaultKind::kDriverCode ||
             rule.kind == FaultKind::kSignal)
        s += "=" + std::to_string(rule.value);
    if (rule.code >= 0) s += ",code=" + std::to_string(rule.code);
    if (rule.fn >= 0) s += ",fn=" + std::to_string(rule.fn);
    if (rule.ext >= 0) s += ",ext=" + std::to_string(rule.ext);
    if (rule.after > 0) s += ",after=" + std::to_string(rule.after);
    if (rule.remaining >= 0) s += ",count=" + std::to_string(rule.remaining);
    return s;
}

void FaultSet::Add(const FaultRule& rule) {
    std::lock_guard<std::mutex> lock(mu_);
    rules_.push_back(rule);
}

bool FaultSet::Add(const std::string& text, std::string* err) {
    FaultRule r;
    if (!ParseFaultRule(text, &r, err)) return false;
    Add(r);
    return true;
}

void FaultSet::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    rules_.clear();
    silenced_ = false;
}

size_t FaultSet::Size() const {
    std::lock_guard<std::mutex> lock(mu_);
    return rules_.size();
}

// Walks the rules in list order; a filter of -1 matches anything. Delays and garbage add up across
// rules, and for the other valued kinds the last rule that applies wins. For example, rules
// "delay=100" and "delay=50,code=3" give a code-3 request delayMs 150.
FaultPlan FaultSet::Match(uint8_t code, int firstByte, int extFunction) {
    std::lock_guard<std::mutex> lock(mu_);
    FaultPlan plan;
    for (auto it = rules_.begin(); it != rules_.end();) {
        if ((it->code >= 0 && it->code != code) || (it->fn >= 0 && it->fn != firstByte) ||
            (it->ext >= 0 && it->ext != extFunction)) {
            ++it;
            continue;
        }
        // A rule with after=2 uses up its two passes on the first two matching requests and fires
        // on the third; passes do not touch remaining.
        if (it->after > 0) {
            --it->after;
            ++it;
            continue;
        }
        switch (it->kind) {
        case FaultKind::kDrop: plan.drop = true; break;
        case FaultKind::kDelay: plan.delayMs += it->value; break;
        case FaultKind::kDuplicate: plan.duplicate = true; break;
        case FaultKind::kBadChecksum: plan.badChecksum = true; break;
        case FaultKind::kTruncate:
            plan.truncate = true;
            plan.truncateLen = it->value;
            break;
        case FaultKind::kOversize:
            plan.oversize = true;
            plan.oversizeLen = it->value;
            break;
        case FaultKind::kGarbage: plan.garbage += it->value; break;
        case FaultKind::kNoise: plan.noise = it->value; break;
        case FaultKind::kStatus: plan.status = it->letter; break;
        case FaultKind::kOtherPort: plan.otherPort = true; break;
        // Silence goes to the set-wide latch instead of the plan, so it outlasts the rule even
        // after count erases it.
        case FaultKind::kSilence: silenced_ = true; break;
        case FaultKind::kReset: plan.reset = true; break;
        case FaultKind::kDriverCode: plan.driverCode = it->value; break;
        case FaultKind::kHostError: plan.hostError = true; break;
        case FaultKind::kIoctl: plan.ioctlError = true; break;
        case FaultKind::kSignal: plan.signal = static_cast<int>(it->value); break;
        }
        // remaining -1 is never erased; count=1 is erased on its first firing. erase returns the
        // next element, so the walk goes on without skipping one.
        if (it->remaining > 0 && --it->remaining == 0) it = rules_.erase(it);
        else ++it;
    }
    // A hung controller stays hung, whatever else was asked of it.
    if (silenced_) {
        // A fresh plan drops every other effect, delays and drops included.
        FaultPlan hung;
        hung.silence = true;
        return hung;
    }
    return plan;
}

// Bytes 0 to 5 are header, length and code; byte 6 is the signature length and must be 8; the
// function sits at byte 15. The frame needs at least 16 bytes to reach it, so a 16-byte frame with
// byte 5 equal to 31 and byte 6 equal to 8 returns byte 15.
int ExtendedFunctionOf(const uint8_t* frame, size_t length) {
    // Header (3), length (2), code (1), then the data: signature length,
    // signature, function.
    constexpr size_t kData = 6, kFunctionAt = 9, kSignatureLen = 8;
    if (!frame || length <= kData + kFunctionAt || frame[5] != 31 || frame[kData] != kSignatureLen) return -1;
    return frame[kData + kFunctionAt];
}

// The order of steps counts: noise replaces the whole frame and returns at once, so the other
// faults are ignored. The checksum byte is changed before oversize and garbage, so it stays inside
// the frame. Truncation comes last and counts the added bytes. An empty frame, meaning no reply,
// comes back untouched.
std::vector<uint8_t> ApplyFrameFaults(const FaultPlan& plan, std::vector<uint8_t> frame) {
    if (frame.empty()) return frame;
    if (plan.noise) {
        // Bytes whose first three are no frame header.
        std::vector<uint8_t> noise(plan.noise);
        // The bytes cycle through printable values from 0x20 upward; noise=3 gives 00 21 22 once
        // byte 0 is zeroed.
        for (uint32_t i = 0; i < plan.noise; ++i) noise[i] = static_cast<uint8_t>(0x20 + i % 0x5E);
        noise[0] = 0x00;
        return noise;
    }
    // Adding one wraps 0xFF to 0x00, so the byte always differs.
    if (plan.badChecksum) frame.back() = static_cast<uint8_t>(frame.back() + 1);
    // At least 6 bytes are needed to keep the 3 header bytes and everything from byte 5, the code,
    // onward. The two length bytes become FF FF plus three low-first bytes; the default 196609
    // (0x030001) is written as 01 00 03.
    if (plan.oversize && frame.size() >= 6) {
        // Extended-length form: 0xFFFF, then a 24-bit payload length that
        // claims far more than follows.
        std::vector<uint8_t> big(frame.begin(), frame.begin() + 3);
        big.push_back(0xFF);
        big.push_back(0xFF);
        big.push_back(static_cast<uint8_t>(plan.oversizeLen));
        big.push_back(static_cast<uint8_t>(plan.oversizeLen >> 8));
        big.push_back(static_cast<uint8_t>(plan.oversizeLen >> 16));
        big.insert(big.end(), frame.begin() + 5, frame.end());
        frame.swap(big);
    }
    // Garbage bytes are 0xA5 XOR the low byte of their index: A5, A4, A7, and so on.
    for (uint32_t i = 0; i < plan.garbage; ++i) frame.push_back(static_cast<uint8_t>(0xA5 ^ i));
    // Truncation only shortens the frame: a length at or above the frame size leaves it alone, and
    // truncate=0 empties it.
    if (plan.truncate && plan.truncateLen < frame.size()) frame.resize(plan.truncateLen);
    return frame;
}

}  // namespace sim
}  // namespace zv
