// Fault injection for the simulated controller's replies.
//
// A rule names a fault kind, an optional command code (all codes when
// absent) and an optional count (the rule ends after that many matching
// requests). Every matching rule applies to a reply; a rule's count goes down
// each time it applies.
//
// Text form (command line and scenario files):
//   KIND[=VALUE][,code=N][,fn=F][,after=A][,count=K]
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
//   silence           the controller hangs: from this request on it carries
//                     out nothing and answers nothing, whatever the code
//   reset             the controller restarts on this request (it is not
//                     carried out, no reply; then silent for the restart time)
//   drv=RC            driver stand-in only: the read messages of this request
//                     answer driver return code RC (6, 136, ...) until the
//                     next request
//   hosterr           driver stand-in only: the read messages of this request
//                     fail with a host error until the next request
//   ioctl             driver stand-in only: the SG_IO calls that would bring
//                     this request's reply fail (EIO) until the next request
//   signal=N          SAS driver stand-in behind zodiviz-sgsim only: signal N
//                     goes to the program that made the request when it
//                     arrives (as a Ctrl-C in the middle of a download
//                     would); the request is answered as usual
//
// fn=F matches only requests whose first data byte (the function of the
// SAS command codes) is F; ext=F only extended requests (code 31) whose
// function (data byte 9, after the signature) is F: ext=66 the long setup
// writes, ext=65 the short ones, ext=64 the page reads.
//
// after=A lets the first A matching requests pass untouched (the rule waits
// for the (A+1)-th, e.g. a block in the middle of a download).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zv {
namespace sim {

enum class FaultKind {
    kDrop, kDelay, kDuplicate, kBadChecksum, kTruncate, kOversize, kGarbage, kNoise, kStatus, kOtherPort,
    kSilence, kReset, kDriverCode, kHostError, kIoctl, kSignal
};

struct FaultRule {
    FaultKind kind = FaultKind::kDrop;
    int code = -1;          // -1: every command code
    int fn = -1;            // -1: every first data byte
    int ext = -1;           // -1: every extended function
    uint32_t value = 0;     // delay ms, truncate length, oversize length, garbage or noise bytes, driver code, signal
    char letter = 'O';      // for kStatus
    int remaining = -1;     // -1: unlimited
    uint32_t after = 0;     // matching requests let through before the rule applies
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
    bool silence = false;   // not carried out, no reply (now and for every later request)
    bool reset = false;     // the controller restarts instead of carrying it out
    uint32_t driverCode = 0;   // 0: none
    bool hostError = false;
    bool ioctlError = false;
    int signal = 0;            // 0: none
};

// Thread-safe list of rules.
class FaultSet {
public:
    void Add(const FaultRule& rule);
    // Adds a rule in text form; false with a message on a bad rule.
    bool Add(const std::string& text, std::string* err);
    void Clear();
    size_t Size() const;
    // The plan for a request with this code (and first data byte, -1 when
    // it has none; extended function, -1 when it is none); consumes one use
    // of every rule that matches and removes rules whose count is used up.
    FaultPlan Match(uint8_t code, int firstByte = -1, int extFunction = -1);

private:
    mutable std::mutex mu_;
    std::vector<FaultRule> rules_;
    bool silenced_ = false;
};

// Applies the frame-changing parts of a plan (checksum, oversize, garbage,
// noise, truncation) to a reply frame.
std::vector<uint8_t> ApplyFrameFaults(const FaultPlan& plan, std::vector<uint8_t> frame);

// The extended function of a request frame (header, length, code, data):
// data byte 9 of a code-31 request that carries the signature; -1 otherwise.
int ExtendedFunctionOf(const uint8_t* frame, size_t length);

}  // namespace sim
}  // namespace zv
