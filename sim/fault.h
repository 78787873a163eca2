// Fault injection for the simulated controller's replies.
//
// A rule names a fault kind, an optional command code (all codes when
// absent) and an optional count (the rule ends after that many matching
// requests). Every matching rule applies to a reply; a rule's count goes down
// each time it applies.
//
// Text form (command line and scenario files):
//   KIND[=VALUE][,code=N][,count=K]
//   drop              no reply (the request is still carried out)
//   delay=MS          reply after MS milliseconds
//   dup               reply twice
//   badsum            reply with a wrong checksum
//   truncate=N        send only the first N bytes of the reply
//   oversize[=LEN]    a length field of 0xFFFF claiming a 24-bit payload of
//                     LEN bytes (default 196609, more than a reader's buffer)
//   garbage=N         N bytes of trailing garbage after the reply frame
//   noise=N           N bytes that cannot start a frame instead of the reply
//                     (the request is still carried out)
//   status=L          answer status letter L instead (the request is not
//                     carried out)
//   otherport         send the reply from a second socket (another port)
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zv {
namespace sim {

enum class FaultKind { kDrop, kDelay, kDuplicate, kBadChecksum, kTruncate, kOversize, kGarbage, kNoise, kStatus, kOtherPort };

struct FaultRule {
    FaultKind kind = FaultKind::kDrop;
    int code = -1;          // -1: every command code
    uint32_t value = 0;     // delay ms, truncate length, oversize length, garbage or noise bytes
    char letter = 'O';      // for kStatus
    int remaining = -1;     // -1: unlimited
};

// Parses the text form; on failure returns false with a message in *err.
bool ParseFaultRule(const std::string& text, FaultRule* out, std::string* err);
std::string FaultRuleText(const FaultRule& rule);

// What happens to one reply: the union of every rule that applied.
struct FaultPlan {
    bool drop = false;
    uint32_t delayMs = 0;
    bool duplicate = false;
    bool badChecksum = false;
    bool truncate = false;
    uint32_t truncateLen = 0;
    bool oversize = false;
    uint32_t oversizeLen = 0;
    uint32_t garbage = 0;
    uint32_t noise = 0;     // 0: none
    char status = 0;        // 0: none
    bool otherPort = false;
};

// Thread-safe list of rules.
class FaultSet {
public:
    void Add(const FaultRule& rule);
    // Adds a rule in text form; false with a message on a bad rule.
    bool Add(const std::string& text, std::string* err);
    void Clear();
    size_t Size() const;
    // The plan for a request with this code; consumes one use of every rule
    // that matches and removes rules whose count is used up.
    FaultPlan Match(uint8_t code);

private:
    mutable std::mutex mu_;
    std::vector<FaultRule> rules_;
};

// Applies the frame-changing parts of a plan (checksum, oversize, garbage,
// noise, truncation) to a reply frame.
std::vector<uint8_t> ApplyFrameFaults(const FaultPlan& plan, std::vector<uint8_t> frame);

}  // namespace sim
}  // namespace zv
