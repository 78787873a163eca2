// Setup data I/O: the requests that read and write the controller's setup
// data, and the rules the library's field reads and writes follow.
//
// The operations themselves are members of the library object (kivlib.h):
//
//   int DetermineTableNumber();                 layout 0..3, -1 none
//   KivGetSetupPage(buffer, capacity, range)    pages, function 64
//   KivReadSetupData(field, buf, cap, len, adj) one field
//   KivWriteSetupData(field, data, len, adj)    one field, function 66, 65
//   KivGetSystemConfigInfo / KivGetAdvancedFeaturesInfo   the two records
//   KivSet...(value)                            the one-setting writers
//
// A one-setting writer checks its value and writes one field:
//
//   uint32_t CKivlib::KivSetReadAhead(uint8_t v) { return WriteSettingByte(FLD_READ_AHEAD, v, 10); }
//
// Every field access costs one identify exchange (the layout check; models
// 7310 and 7320 keep their settings elsewhere and have no layout) plus one
// page exchange per 512 bytes. Results: 0, 6 for a refused argument, 72 when
// the controller has no layout or the layout lacks the field, or the
// exchange's result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivlib/setup_records.h"
#include "proto/frame.h"

namespace zv {

// Request sizes and reply capacities of the setup-data requests (code 31).
constexpr uint32_t kSetupPageRequestLen = 31;
constexpr uint32_t kSetupPageReplyCap = 4096;
constexpr uint32_t kSetupWriteRequestLen = 1023;
constexpr uint32_t kSetupWriteReplyCap = 1024;
constexpr uint32_t kSetupChunkLong = 512;    // function 66: 32-bit offset, 16-bit length
constexpr uint32_t kSetupChunkShort = 255;   // function 65: 16-bit offset, 8-bit length
constexpr uint32_t kSetupMaxPage = 255;      // page numbers travel in one byte

// Data offsets inside the setup requests (after the command code).
constexpr uint32_t kSetupPageByte = 11;
constexpr uint32_t kSetupLongOffset = 11, kSetupLongLength = 15, kSetupLongData = 17;
constexpr uint32_t kSetupShortOffset = 11, kSetupShortLength = 13, kSetupShortData = 14;

// The request of one page read (function 64).
void BuildSetupPageRequest(uint8_t page, uint8_t (&out)[kSetupPageRequestLen]);
// One chunk of a setup write: function 66 takes up to 512 bytes at a 32-bit
// offset, function 65 up to 255 bytes at a 16-bit offset. False (nothing
// built) for a chunk that does not fit its request.
bool BuildSetupWriteLong(uint32_t offset, const uint8_t* chunk, uint32_t length,
                         uint8_t (&out)[kSetupWriteRequestLen]);
bool BuildSetupWriteShort(uint32_t offset, const uint8_t* chunk, uint32_t length,
                          uint8_t (&out)[kSetupWriteRequestLen]);

// Whether a firmware version text (16 bytes) can serve setup pages and file
// updates: its first 5 characters compare greater than "V1.42", without
// regard to case.
bool FirmwareAboveV142(const uint8_t (&firmwareVersion)[16]);

// Applies the adjustment bits of `adjust` (may be absent) to a field's place
// in its layout: a read takes all six bits, a write of `length` bytes only
// the offset bits. The range must stay inside the field: one that starts
// before it, ends past it or is empty gives 6; otherwise 0 and *out the range.
uint32_t AdjustReadRange(const CFieldInfo& field, const CFieldInfo* adjust, CFieldInfo* out);
uint32_t AdjustWriteRange(const CFieldInfo& field, const CFieldInfo* adjust, uint32_t length, CFieldInfo* out);

// The layout a controller's identity gives. model: the identify record's
// model number; probe: the result of reading all pages into a 32768-byte
// buffer (only looked at on the fibre platforms with 128 volume sets:
// 12 means layout 3, 0 layout 2, anything else no layout).
int SetupLayoutOf(uint32_t model, uint8_t platformCode, uint8_t maxVolumeSets, uint32_t probe);
// Whether a controller with this identity needs the page probe to decide.
bool SetupLayoutNeedsProbe(uint8_t platformCode, uint8_t maxVolumeSets);
// Models that keep their settings outside the setup data.
inline bool ModelHasNoSetupLayout(uint32_t model) { return model == 7310 || model == 7320; }

// Page buffer of the field reads of a layout.
inline uint32_t SetupReadBufferSize(int layout) {
    return layout == 3 ? kSetupReadBufferLarge : kSetupReadBuffer;
}

// How a restore of setup fields (KivRestoreSetupFields) ended. A restore
// first reads the settings it will overwrite; when a write fails it writes
// them back, the failed field included (its state is unknown), last written
// first.
enum class SetupRestoreOutcome : uint8_t {
    Done,             // every field written
    NothingWritten,   // the current settings could not be read; nothing written
    RolledBack,       // a write failed; every field written has its previous value again
    LeftMixed,        // a write failed; the fields in notPutBack could not be put back
};
struct SetupRestoreReport {
    SetupRestoreOutcome outcome = SetupRestoreOutcome::Done;
    uint32_t failedField = 0;            // the write that failed (RolledBack, LeftMixed)
    std::vector<uint32_t> notPutBack;    // ascending field numbers (LeftMixed)
};

// Secrets in debug dumps: the bytes of the controller password (field 21)
// and the SMTP password (field 71) that a setup request or a page reply
// carries. Ranges are frame offsets [from, to); both fields lie at the same
// place in every layout. Returns the number of ranges (at most 2).
size_t SetupSecretsInRequest(const uint8_t* frame, uint32_t length, FrameRange (&out)[2]);
// The reply frame of the page read `request`.
size_t SetupSecretsInReply(const uint8_t* request, uint32_t requestLength, const uint8_t* reply,
                           uint32_t replyLength, FrameRange (&out)[2]);
// Overwrites with '*' the secret bytes among the first `length` bytes of
// setup data read from offset 0 (a page dump shows no password).
void MaskSetupSecrets(uint8_t* data, uint32_t length);

}  // namespace zv
