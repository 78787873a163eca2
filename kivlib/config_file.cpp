#include "kivlib/config_file.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <strings.h>

#include "kivlib/kivlib.h"
#include "util/signal_hold.h"
#include "util/wipe.h"

namespace zv {

namespace {

// Every field of every layout ends before the identify block of its file.
constexpr bool FieldsEndBeforeIdentify() {
    for (const CTableEntry& e : kSetupFieldTable)
        for (int t = 0; t < kSetupLayouts; ++t)
            if (e.table[t].Exists() &&
                e.table[t].offset + e.table[t].length > ConfigFileSize(t) - kConfigIdentifyBlock)
                return false;
    return true;
}
static_assert(FieldsEndBeforeIdentify(), "a field lies at the same offset in the file as in the setup data");

// A fixed-width text of the identify record up to its first zero byte.
size_t TextLength(const uint8_t* p, size_t width) {
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return n;
}

bool SameText(const uint8_t* a, const uint8_t* b, size_t width) {
    const size_t n = TextLength(a, width);
    if (n != TextLength(b, width)) return false;
    return strncasecmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n) == 0;
}

// The layout-2 host filter list: 128 entries of 160 bytes; layout 3 keeps
// 640 bytes per entry.
constexpr uint32_t kFilterEntries = 128;
constexpr uint32_t kFilterEntry2 = 160, kFilterEntry3 = 640;
constexpr uint32_t kFilterList2 = 1284, kFilterList3 = 4740;
// Fields 73 on: from offset 21764 of layout 2 to 86660 of layout 3.
constexpr uint32_t kTail2 = 21764, kTail3 = 86660, kTailBytes = 32768 - kTail2;
static_assert(kFilterList2 + kFilterEntries * kFilterEntry2 == kTail2, "the filter list ends where field 73 starts");
static_assert(kTail3 + kTailBytes <= kFibreRestoreImage, "the moved fields fit layout 3");

}  // namespace

void SealConfigFile(uint8_t* file, uint32_t size, int layout, const uint8_t (&identify)[kConfigIdentifyBlock]) {
    if (!file || size < kConfigIdentifyBlock || size != ConfigFileSize(layout)) return;
    std::memcpy(file + size - kConfigIdentifyBlock, identify, kConfigIdentifyBlock);
    for (const CTableEntry& e : kSetupFieldTable) {
        const CFieldInfo& f = e.table[layout];
        if ((e.flags & SF_SAVED) || !f.Exists()) continue;
        std::memset(file + f.offset, 0, static_cast<size_t>(f.length));
    }
}

bool ConfigFileFits(uint64_t size, int layout, bool fibrePlatform) {
    const uint32_t own = ConfigFileSize(layout);
    if (own == 0) return false;
    return size == own || (fibrePlatform && layout == 3 && size == kConfigFileSmall);
}

bool SameControllerModel(const uint8_t (&controller)[kConfigIdentifyBlock],
                         const uint8_t (&file)[kConfigIdentifyBlock]) {
    constexpr size_t kIdText = 20, kModel = 8;
    if (TextLength(controller, kIdText) == 0 && TextLength(controller + kIdText, kModel) == 0) return false;
    return SameText(controller, file, kIdText) && SameText(controller + kIdText, file + kIdText, kModel);
}

bool BuildFibreRestoreImage(const uint8_t* file, size_t size, int layout, uint8_t* image) {
    if (!file || !image || size < kConfigIdentifyBlock) return false;
    if (size == kConfigFileSmall && layout == 3) {
        // The fields both layouts keep at the same offsets, and the host
        // name list (layout 2 holds 640 of layout 3's 4096 bytes).
        std::memcpy(image, file, kFilterList2);
        for (uint32_t i = 0; i < kFilterEntries; ++i)
            std::memcpy(image + kFilterList3 + kFilterEntry3 * i, file + kFilterList2 + kFilterEntry2 * i,
                        kFilterEntry2);
        std::memcpy(image + kTail3, file + kTail2, kTailBytes);
        return true;
    }
    const size_t data = size - kConfigIdentifyBlock;
    if (data > kFibreRestoreImage) return false;
    std::memcpy(image, file, data);
    return true;
}

uint32_t CKivlib::KivRestoreSetupFields(const uint8_t* data, size_t size, int layout, SetupRestoreReport* report) {
    SetupRestoreReport local;
    SetupRestoreReport& out = report ? *report : local;
    out = SetupRestoreReport();
    if (!data || layout < 0 || layout >= kSetupLayouts) return KIV_ERR_PARAM;
    // Nothing is written unless every field comes from inside the data.
    for (const CTableEntry& e : kSetupFieldTable) {
        const CFieldInfo& f = e.table[layout];
        if ((e.flags & SF_RESTORED) && f.Exists() && static_cast<uint64_t>(f.offset + f.length) > size)
            return KIV_ERR_PARAM;
    }
    // The settings as they are, to be put back if a write fails. Page 0
    // holds the controller password: the copy is wiped when done.
    const uint32_t capacity = ConfigFileSize(layout);
    std::unique_ptr<uint8_t[]> current(new (std::nothrow) uint8_t[capacity]());
    if (!current) return KIV_ERR_ALLOC;
    struct Wipe {
        uint8_t* p;
        uint32_t n;
        ~Wipe() { WipeBytes(p, n); }
    } wipe{current.get(), capacity};
    const bool pagesServed = FirmwareAboveV142(m_sysInfo.firmwareVersion);
    if (pagesServed) {
        const uint32_t rc = KivGetSetupPage(current.get(), capacity, nullptr);
        if (rc != KIV_OK) {
            out.outcome = SetupRestoreOutcome::NothingWritten;
            return rc;
        }
    }

    // A termination signal waits until the settings are whole again, one
    // way or the other.
    SignalHold hold;
    std::vector<uint32_t> written;
    uint32_t rc = KIV_OK;
    for (uint32_t field = 0; field < static_cast<uint32_t>(kSetupFieldCount); ++field) {
        CFieldInfo f;
        const CTableEntry* e = gettablelist(field);
        if (!e || !(e->flags & SF_RESTORED) || !gettablefieldinfo(layout, field, &f) || !f.Exists()) continue;
        written.push_back(field);
        rc = KivWriteSetupData(field, data + f.offset, static_cast<uint32_t>(f.length));
        if (rc != KIV_OK) break;
    }
    if (rc == KIV_OK) return KIV_OK;

    // Last written first; the failed write may have landed in part.
    // A controller that stops answering twice in a row is not asked again
    // (every write would wait out its time-out): what is left stays as it
    // is. A write that finds no layout now found its identify read
    // unanswered (the layout was there for the restore).
    out.failedField = written.back();
    int unanswered = 0;
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        CFieldInfo f;
        gettablefieldinfo(layout, *it, &f);
        if (!pagesServed || unanswered >= 2) {
            out.notPutBack.insert(out.notPutBack.begin(), *it);
            continue;
        }
        const uint32_t back = KivWriteSetupData(*it, current.get() + f.offset, static_cast<uint32_t>(f.length));
        unanswered = IsTransportFailure(back) || back == KIV_ERR_UNSUPPORTED ? unanswered + 1 : 0;
        if (back != KIV_OK) out.notPutBack.insert(out.notPutBack.begin(), *it);
    }
    out.outcome = out.notPutBack.empty() ? SetupRestoreOutcome::RolledBack : SetupRestoreOutcome::LeftMixed;
    return rc;
}

}  // namespace zv
