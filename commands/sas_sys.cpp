// The sys, dbg and test command sets of the SAS adapter command set.
#include <cstring>
#include <vector>

#include "commands/raid_display.h"
#include "commands/sas_commands.h"
#include "commands/views_debug.h"
#include "commands/views_sas.h"
#include "console/argtable.h"
#include "console/document.h"
#include "util/deferred_signal.h"
#include "util/signal_hold.h"

namespace zv {

namespace {

const char kInvalid[] = "Invalid Parameter.";

// One adapter option per row: the bits it owns and the values of `p`.
struct AdapterOption {
    // The bits of the adapter config flags that this option controls.
    uint32_t mask;
    // Largest value accepted for p: 1 for on/off options, 3 for the link-rate field.
    int64_t max;
};
constexpr AdapterOption kSmartPolling = {kHbaCfgSmartPolling, 1};
constexpr AdapterOption kNcq = {kHbaCfgNcq, 1};
constexpr AdapterOption kWriteCache = {kHbaCfgWriteCache, 1};
// The only multi-bit option. Its p is shifted into the field by kHbaCfgLinkRateShift instead of
// setting or clearing the whole mask.
constexpr AdapterOption kLinkRate = {kHbaCfgLinkRateMask, 3};
constexpr AdapterOption kXferLen = {kHbaCfgXfer4MB, 1};

// Paths longer than the tool's 511-character buffer are refused rather
// than cut to another file's name.
constexpr int64_t kMaxPath = 511;

}  // namespace

// One sensor record per enclosure is allocated, value-initialised. The PM and enclosure caches
// start zeroed until the enumerations fill them.
CKivlibCLISAS::CKivlibCLISAS() : m_sensors(new sSENSORS[kSasEnclosureCount]()) {
    std::memset(m_pm, 0, sizeof m_pm);
    std::memset(m_enc, 0, sizeof m_enc);
}

CKivlibCLISAS::~CKivlibCLISAS() = default;

int CKivlibCLISAS::Exe_Sys_Info_Cmd(int, char**) {
    _Adapter_Info info;
    std::memset(&info, 0, sizeof info);
    uint32_t rc = SASGetHBAInfo(&info);
    if (rc != KIV_OK) return Result(rc);
    _Adapter_Config config;
    std::memset(&config, 0, sizeof config);
    rc = SASGetHBAConfig(&config);
    if (rc != KIV_OK) return Result(rc);
    Emit(DescribeSasSysInfo(info, config));
    return Result(KIV_OK);
}

// Read-modify-write of the adapter config: reads the current config, changes only the bits in mask
// and writes it back. Bits outside mask keep their current values.
int CKivlibCLISAS::SetAdapterOption(int count, char** words, uint32_t mask, int64_t max) {
    // The allowed range depends on the option, so the spec is built on each call rather than held
    // static.
    const ArgSpec spec = {"p", ArgKind::Int, 0, max, kInvalid, kInvalid};
    if (count < 1) return Fail(kInvalid);
    ArgValue p;
    if (ReadArg(count, words, spec, &p) != ArgState::Ok) return 1;
    _Adapter_Config config;
    std::memset(&config, 0, sizeof config);
    uint32_t rc = SASGetHBAConfig(&config);
    if (rc != KIV_OK) return Result(rc);
    const uint32_t flags = config.flags.get();
    uint32_t next = flags;
    bool write = true;
    if (mask == kHbaCfgLinkRateMask) {
        const uint32_t want = static_cast<uint32_t>(p.i) << kHbaCfgLinkRateShift;
        // The link rate is written only when the field changes. With p=2, the wanted field is 2 <<
        // kHbaCfgLinkRateShift; if the field already holds that value, nothing is sent.
        write = (flags & mask) != want;
        next = (flags & ~mask) | want;
    } else {
        // For on/off options, the write is skipped only when clearing a bit that is already clear.
        // Setting a bit that is already set still writes.
        write = !(p.i == 0 && !(flags & mask));
        next = p.i ? (flags | mask) : (flags & ~mask);
    }
    if (write) {
        config.flags = next;
        rc = SASSetHBAConfig(&config);
    }
    return Result(rc);
}

int CKivlibCLISAS::Exe_Sys_MonHdd_Cmd(int c, char** w) { return SetAdapterOption(c, w, kSmartPolling.mask, kSmartPolling.max); }
int CKivlibCLISAS::Exe_Sys_Ncq_Cmd(int c, char** w) { return SetAdapterOption(c, w, kNcq.mask, kNcq.max); }
int CKivlibCLISAS::Exe_Sys_WriteCache_Cmd(int c, char** w) { return SetAdapterOption(c, w, kWriteCache.mask, kWriteCache.max); }
int CKivlibCLISAS::Exe_Sys_PhyRate_Cmd(int c, char** w) { return SetAdapterOption(c, w, kLinkRate.mask, kLinkRate.max); }
int CKivlibCLISAS::Exe_Sys_CmdXferLen_Cmd(int c, char** w) { return SetAdapterOption(c, w, kXferLen.mask, kXferLen.max); }

int CKivlibCLISAS::Exe_Sys_ReDiscover_Cmd(int, char**) { return Result(KivReDiscovery()); }

// Flashes the adapter firmware from the file at path, then uses LastFlashUpdate to report how far
// the attempt got.
int CKivlibCLISAS::Exe_Sys_Updatefw_Cmd(int count, char** words) {
    static const ArgSpec kPath = {"path", ArgKind::Text, 1, kMaxPath, kInvalid, kInvalid};
    ArgValue path;
    if (ReadArg(count, words, kPath, &path) != ArgState::Ok) return 1;
    Msg("Updating...%s", path.text.c_str());
    Msg("Please Wait, It May Take 1 To 5 Minutes");
    const uint32_t rc = KivUpdateFirmware(path.text.c_str());
    // Read after the update call, since it describes that attempt.
    const SasFlashOutcome& how = LastFlashUpdate();
    if (rc == KIV_OK) {
        Msg("Please Restart HBA To Take Effect");
    } else if (how.eraseSent && !how.complete) {
        // The old image is gone (or may be) and the new one is not whole:
        // an adapter restarted now has nothing to start from.
        if (how.failedBlock)
            ErrMsg("Failed To Write Flash Block %u Of %u At Offset[0x%x]", how.failedBlock, how.blocks,
                   how.failedAddress);
        else
            ErrMsg("Failed To Erase The Flash");
        ErrMsg(how.erased ? "The Flash Is Erased And The Image Is Incomplete"
                          : "The Flash May Be Erased And The Image Is Not Written");
        ErrMsg("Run \"sys updatebios\" Again Before The HBA Is Restarted");
    }
    // A termination signal that came during the flash was held until the
    // last block; the shell acts on it once this command's output is out.
    if (how.heldSignal && DeferredSignal() == how.heldSignal)
        Msg("%s Was Held Until The Flash Update Ended", SignalName(how.heldSignal));
    return Result(rc);
}

// The flash size is shown only when the read succeeds.
int CKivlibCLISAS::Exe_Dbg_FlashInfo_Cmd(int, char**) {
    uint32_t size = 0;
    const uint32_t rc = KivGetFlashSize(&size);
    if (rc == KIV_OK) Emit(DescribeFlashSize(size));
    return Result(rc);
}

int CKivlibCLISAS::Exe_Test_Info_Cmd(int, char**) { return Result(KIV_OK); }

namespace {
// Shared by the dbg commands: a target id from 0 to 255. Its missing-value message is null because
// each command handles an absent id itself.
const ArgSpec kDbgId = {"id", ArgKind::Int, 0, 255, kInvalid, nullptr};
}  // namespace

int CKivlibCLISAS::Exe_Dbg_ReportLuns_Cmd(int count, char** words) {
    ArgValue id;
    const ArgState s = ReadArg(count, words, kDbgId, &id);
    if (s == ArgState::Bad) return 1;
    if (s == ArgState::Absent) return Fail("Usage: dbg reportluns id=<xx>\n");
    std::vector<uint8_t> buf(kSasPassReplyCap, 0);
    const uint32_t rc = scsi_report_luns(buf.data(), static_cast<uint32_t>(buf.size()), static_cast<uint8_t>(id.i), 0);
    if (rc == KIV_OK) {
        // The first four bytes are the big-endian LUN list length, which excludes the 8-byte
        // header. Bytes 00 00 00 10 give 16 + 8 = 24 bytes to dump, capped at the buffer size.
        const uint64_t want = ((static_cast<uint64_t>(buf[0]) << 24) | (buf[1] << 16) | (buf[2] << 8) | buf[3]) + 8;
        Emit(DescribeCliDump("lun_list", buf.data(), static_cast<uint32_t>(want < buf.size() ? want : buf.size())));
    }
    return Result(rc);
}

int CKivlibCLISAS::Exe_Dbg_SDInfo_Cmd(int count, char** words) {
    ArgValue id;
    const ArgState s = ReadArg(count, words, kDbgId, &id);
    if (s == ArgState::Bad) return 1;
    const bool one = s == ArgState::Ok;
    // With an id, only that target is read. Without one, every disk target from 0 to
    // kSasDiskTargets - 1 is read.
    const uint32_t first = one ? static_cast<uint32_t>(id.i) : 0, last = one ? first : kSasDiskTargets - 1;
    uint32_t rc = KIV_OK;
    std::vector<SasDeviceRead> reads;
    for (uint32_t t = first; t <= last; ++t) {
        SasDeviceRead r;
        r.target = static_cast<int>(t);
        rc = r.result = SASGetHDInfo(&r.record, static_cast<uint8_t>(t), 0);
        reads.push_back(r);
        // The failing read is added to the list before the loop stops, so the dump shows where it
        // ended.
        if (IsTransportFailure(rc)) break;
    }
    Emit(DescribeDeviceReads(reads, !one));
    return Result(rc);
}

int CKivlibCLISAS::Exe_Dbg_PageInfo_Cmd(int count, char** words) {
    static const ArgSpec kPage = {"p", ArgKind::Int, 0, 255, kInvalid, nullptr};
    ArgValue id, page;
    ArgState s = ReadArg(count, words, kDbgId, &id);
    if (s == ArgState::Bad) return 1;
    // Without an id, the first enclosure target is used, and without a page, page 0 is used; each
    // fallback prints a notice.
    if (s == ArgState::Absent) {
        Msg("Enc SCSI-ID Is Missing, Use Enc SCSI-ID#128");
        id.i = kSasFirstEnclosure;
    }
    s = ReadArg(count, words, kPage, &page);
    if (s == ArgState::Bad) return 1;
    if (s == ArgState::Absent) {
        Msg("Page# Is Missing, Use Page#0");
        page.i = 0;
    }
    std::vector<uint8_t> buf(kSasPassReplyCap, 0);
    const uint32_t rc = scsi_get_diagnostic_page(static_cast<uint8_t>(page.i), buf.data(),
                                                 static_cast<uint32_t>(buf.size()), static_cast<uint8_t>(id.i), 0);
    if (rc == KIV_OK) {
        // Bytes 2 and 3 are the big-endian page length, which excludes the 4-byte header. 00 1C
        // gives 28 + 4 = 32 bytes, capped at the buffer size.
        const uint32_t want = ((static_cast<uint32_t>(buf[2]) << 8) | buf[3]) + 4;
        Emit(DescribeCliDump("diagnostic_page", buf.data(), want < buf.size() ? want : static_cast<uint32_t>(buf.size())));
    }
    return Result(rc);
}

}  // namespace zv
