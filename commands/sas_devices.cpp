// The pm, enclosure, expander, hw and event command sets of the SAS adapter
// command set.
#include <cstring>
#include <memory>
#include <vector>

#include "commands/raid_display.h"
#include "commands/sas_commands.h"
#include "commands/views_sas.h"
#include "console/argtable.h"
#include "console/document.h"
#include "util/file_image.h"

namespace zv {

namespace {

// kEncMissing serves as both the missing and the bad-value text of no=, so an out-of-range
// enclosure reads as missing.
const char kInvalid[] = "Invalid Parameter.";
const char kEncMissing[] = "Enclosure# Is Missing.";
const char kPathMissing[] = "Microcode Path Is Missing.";
// Longest path= taken by both firmware updates; the keys also set 1 as the minimum.
constexpr int64_t kMaxPath = 511;
constexpr uint8_t kMicrocodeMode = 6;   // download with offsets, save, activate
// Enclosure images go in pieces of this size: a 1300-byte image is sent as 512, 512 and 276 bytes.
constexpr uint32_t kSesPiece = 512;

// An enclosure record whose vendor, product or revision text is empty counts as absent.
bool Present(const sGUI_ENC_PROPERTY& e) { return e.vendor[0] && e.product[0] && e.revision[0]; }

}  // namespace

// The enumeration fills m_pm; only a transport failure stops here, then the adapter's own count
// limits how many entries are shown.
int CKivlibCLISAS::Exe_PM_Info_Cmd(int, char**) {
    const uint32_t pms = EnumeratePM();
    if (IsTransportFailure(pms)) return Result(pms);
    _Adapter_Info info;
    std::memset(&info, 0, sizeof info);
    const uint32_t rc = SASGetHBAInfo(&info);
    if (rc != KIV_OK) return Result(rc);
    // The table holds the eight port-multiplier targets, whatever the
    // adapter claims.
    const int n = info.maxPortMultipliers < kSasPmCount ? info.maxPortMultipliers : kSasPmCount;
    Emit(DescribePmInfo(m_pm, n));
    return Result(KIV_OK);
}

int CKivlibCLISAS::Exe_Enc_Info_Cmd(int, char**) {
    // An enclosure that cannot be read shows as "N.A."; the list stands,
    // unless the adapter itself is lost.
    const uint32_t rc = EnumerateEnclosure();
    if (IsTransportFailure(rc)) return Result(rc);
    // All kSasEnclosureCount slots are passed, present or not.
    Emit(DescribeEnclosureInfo(m_enc, kSasEnclosureCount));
    return Result(KIV_OK);
}

// no= is 0 to 9 and p= is optional, 1 when absent. For no=3 the request goes to target 130, with 0
// as its first value when p is 1 and 2 otherwise. no=0 ignores p and sends 2 to every present
// enclosure. The word-count check comes after both reads, so a bad key's refusal is printed first.
int CKivlibCLISAS::Exe_Enc_Identify_Cmd(int count, char** words) {
    static const ArgSpec kNo = {"no", ArgKind::Int, 0, 9, kEncMissing, kEncMissing};
    static const ArgSpec kP = {"p", ArgKind::Int, 0, 1, kInvalid, nullptr};
    ArgValue no, p;
    if (ReadArg(count, words, kNo, &no) != ArgState::Ok) return 1;
    const ArgState ps = ReadArg(count, words, kP, &p);
    if (ps == ArgState::Bad) return 1;
    if (count >= 3) return Fail("Invalid Parameter. Use \"enc -h\" For Details.");
    const int64_t on = ps == ArgState::Ok ? p.i : 1;
    if (no.i >= 1) return Result(KivIdentifyEnclosure(on == 1 ? 0 : 2, static_cast<uint8_t>(127 + no.i), 0));
    uint32_t rc = EnumerateEnclosure();
    if (IsTransportFailure(rc)) return Result(rc);
    for (uint32_t e = 0; e < kSasEnclosureCount; ++e) {
        if (!Present(m_enc[e])) continue;
        rc = KivIdentifyEnclosure(2, static_cast<uint8_t>(kSasFirstEnclosure + e), 0);
        if (IsTransportFailure(rc)) return Result(rc);
    }
    return Result(KIV_OK);
}

// Each enclosure target is tried in turn. A non-transport failure of the property read leaves that
// enclosure out, while a failed sensor read keeps it listed with sensorsRead false. number is the
// slot from 1.
int CKivlibCLISAS::Exe_Hw_Info_Cmd(int, char**) {
    _Adapter_Info info;
    std::memset(&info, 0, sizeof info);
    const uint32_t rc = SASGetHBAInfo(&info);
    if (rc != KIV_OK) return Result(rc);
    std::vector<SasHwEnclosure> encs;
    for (uint32_t e = 0; e < kSasEnclosureCount; ++e) {
        const uint8_t target = static_cast<uint8_t>(kSasFirstEnclosure + e);
        SasHwEnclosure h;
        std::memset(&h.property, 0, sizeof h.property);
        const uint32_t read = KivGetEnclosureProperty(&h.property, target, 0);
        if (IsTransportFailure(read)) return Result(read);
        if (read != KIV_OK) continue;
        h.number = static_cast<int>(e) + 1;
        const uint32_t sensors = KivGetEnclosureHwMonitor(&h.sensors, target, 0);
        if (IsTransportFailure(sensors)) return Result(sensors);
        h.sensorsRead = sensors == KIV_OK;
        encs.push_back(h);
    }
    Emit(DescribeSasHwInfo(encs));
    return Result(KIV_OK);
}

int CKivlibCLISAS::Exe_Event_Clear_Cmd(int, char**) { return Result(KivClearEvent()); }

// KivPollEvent's code becomes the command's result even when events were listed.
int CKivlibCLISAS::Exe_Event_Info_Cmd(int, char**) {
    int32_t n = 0, position = 0;
    uint32_t rc = KivGetReqEventPage(0, &n);
    if (rc != KIV_OK) return Result(rc);
    rc = KivPollEvent(&position);
    // The walk starts at the polled position and wraps: with a ring of 8 slots and position 6, k=3
    // reads slot 1. Slots that cannot be read or that fail SasEventHolds are left out.
    if (n > 0) {
        std::vector<_EVENT_ELEMENT> events;
        for (int k = 0; k < static_cast<int>(kSasEventRingSize); ++k) {
            _EVENT_ELEMENT e;
            const int at = static_cast<int>((static_cast<uint32_t>(position) + static_cast<uint32_t>(k)) % kSasEventRingSize);
            if (!KivGetEventObject(at, &e) || !SasEventHolds(e)) continue;
            events.push_back(e);
        }
        Emit(DescribeSasEvents(events));
    }
    return Result(rc);
}

// The map is built before any key is read, so its failure is reported even for a bad no=. no=2
// shows entry[1]; anything outside 1 to the map's count answers KIV_ERR_NO_SUCH_DEVICE.
int CKivlibCLISAS::Exe_Exp_Info_Cmd(int count, char** words) {
    static const ArgSpec kNo = {"no", ArgKind::Int, -INT32_MAX, INT32_MAX, kInvalid, kInvalid};
    std::unique_ptr<_EXP_MAP_SAS> map(new _EXP_MAP_SAS());
    std::memset(map.get(), 0, sizeof *map);
    const uint32_t rc = SASHelpBuildExpanderMap(map.get());
    if (rc != KIV_OK) return Result(rc);
    if (count > 0) {
        ArgValue no;
        if (ReadArg(count, words, kNo, &no) != ArgState::Ok) return 1;
        if (no.i < 1 || no.i > static_cast<int64_t>(map->count.get())) return Result(KIV_ERR_NO_SUCH_DEVICE);
        Emit(DescribeExpanderDetail(map->entry[no.i - 1]));
        return Result(rc);
    }
    Emit(DescribeExpanderList(*map));
    return Result(KIV_OK);
}

namespace {

// The firmware image of an enclosure or expander update: read whole, and
// refused when empty (there would be nothing to send) or larger than a
// device takes (then before any of it is read).
uint32_t ReadImage(const std::string& path, std::vector<uint8_t>* image) {
    switch (ReadWholeFile(path.c_str(), image, kSesMicrocodeMaxBytes)) {
        case ImageRead::Ok: return image->empty() ? KIV_ERR_PARAM : KIV_OK;
        case ImageRead::TooLarge: return KIV_ERR_PARAM;
        // Every other read outcome is reported as kSasRcFile.
        default: return kSasRcFile;
    }
}

// The supported-pages test: false when the device answered and does not
// list the download microcode page.
bool OffersMicrocode(CKivlibSAS& lib, uint8_t target) {
    // A failed request counts as offering the page, so only a device that answers without it is
    // refused.
    std::vector<uint8_t> buf(kSasPassReplyCap, 0);
    uint32_t got = 0;
    if (lib.ses_get_supported_diagnostic_pages_dp(buf.data(), static_cast<uint32_t>(buf.size()), target, 0, &got) !=
        KIV_OK)
        return true;
    return SesSupportsPage(buf.data(), got, kSesPageMicrocode);
}

// On failure the status is default-built; callers check the returned code before trusting it.
uint32_t MicrocodeStatus(CKivlibSAS& lib, uint8_t target, SesMicrocodeStatus* status) {
    std::vector<uint8_t> buf(kSasPassReplyCap, 0);
    uint32_t got = 0;
    const uint32_t rc = lib.ses_get_download_microcode_dp(buf.data(), static_cast<uint32_t>(buf.size()), target, 0, &got);
    *status = rc == KIV_OK ? SesDecodeMicrocodeStatus(buf.data(), got) : SesMicrocodeStatus();
    return rc;
}

// Each page carries the whole image size and the offset of this piece, so the device can place it;
// callers keep offset plus length within the image.
uint32_t SendPiece(CKivlibSAS& lib, uint8_t target, uint8_t bufferId, uint32_t offset, const std::vector<uint8_t>& image,
                   uint32_t length) {
    std::vector<uint8_t> page = SesBuildDownloadMicrocode(kMicrocodeMode, bufferId, offset,
                                                          static_cast<uint32_t>(image.size()), image.data() + offset, length);
    return lib.ses_set_download_microcode_dp(page.data(), static_cast<uint32_t>(page.size()), target, 0);
}

// type= picks row type-1: type 8 sends 1024-byte pieces, every other type 512.
struct ExpanderType {
    uint8_t bufferId;
    uint32_t piece;
};
constexpr ExpanderType kExpanderTypes[8] = {{0x02, 512}, {0x03, 512}, {0x0A, 512}, {0x0B, 512},
                                            {0x80, 512}, {0x82, 512}, {0x83, 512}, {0x8B, 1024}};

}  // namespace

// Reads no=, type= and path=, finds the expander in a fresh map, matches it to an SES target by
// parent, then checks page support, the image and a zero starting status before sending pieces.
int CKivlibCLISAS::Exe_Exp_UpdateFw_Cmd(int count, char** words) {
    static const ArgSpec kNo = {"no", ArgKind::Int, -INT32_MAX, INT32_MAX, "Expander# Is Missing.", "Expander# Is Missing."};
    static const ArgSpec kType = {"type", ArgKind::Int, -INT32_MAX, INT32_MAX, "Firmware Type Is Missing.",
                                  "Firmware Type Is Missing."};
    static const ArgSpec kPath = {"path", ArgKind::Text, 1, kMaxPath, kPathMissing, kPathMissing};
    ArgValue no, type, path;
    if (ReadArg(count, words, kNo, &no) != ArgState::Ok || ReadArg(count, words, kType, &type) != ArgState::Ok ||
        ReadArg(count, words, kPath, &path) != ArgState::Ok)
        return 1;
    if (type.i < 1 || type.i > 8) return Fail("Invalid Firmware Type. Type Must Be 1 ~ 8");
    std::unique_ptr<_EXP_MAP_SAS> map(new _EXP_MAP_SAS());
    std::memset(map.get(), 0, sizeof *map);
    uint32_t rc = SASHelpBuildExpanderMap(map.get());
    if (rc != KIV_OK) return Result(rc);
    if (no.i < 1 || no.i > static_cast<int64_t>(map->count.get())) return Fail("No Such Device");
    const _Exp_Info& x = map->entry[no.i - 1];
    // An empty record names no expander: it must not match an SES device
    // that happens to be all zeros either.
    static const _Exp_Info kEmpty = {};
    if (std::memcmp(&x, &kEmpty, sizeof x) == 0) return Fail("No Such Device");
    // Seven targets from kSasFirstEnclosure are searched, and the search stops at the first device
    // whose parent equals the expander's; a transport failure ends the command.
    int target = -1;
    for (uint32_t t = kSasFirstEnclosure; t <= kSasFirstEnclosure + 6 && target < 0; ++t) {
        _HD_Info ses;
        std::memset(&ses, 0, sizeof ses);
        const uint32_t read = SASGetHDInfo(&ses, static_cast<uint8_t>(t), 0);
        if (IsTransportFailure(read)) return Result(read);
        if (read != KIV_OK) continue;
        // A target with no device behind it matches nothing.
        const bool device = ses.interfaceType != 0 || ses.deviceType != 0;
        if (device && ses.parent.get() == x.parent.get())
            target = ses.target;
    }
    if (target < 0) return Fail("No Such Device");
    const uint8_t ses = static_cast<uint8_t>(target);
    if (!OffersMicrocode(*this, ses)) return Fail("This Expander Does Not Support Firmware Update");
    Msg("Updating...%s", path.text.c_str());
    Msg("Please Wait, It May Take 1 To 5 Minutes");
    std::vector<uint8_t> image;
    rc = ReadImage(path.text, &image);
    if (rc != KIV_OK) return Result(rc);
    SesMicrocodeStatus st;
    rc = MicrocodeStatus(*this, ses, &st);
    if (rc != KIV_OK) {
        ErrMsg("Failed To Get Firmware Status");
        return Result(rc);
    }
    // A nonzero status before anything is sent refuses the whole update.
    if (st.status != 0) {
        ErrMsg("Failed To Update Firmware, Status = [0x%x], Additional Status = [0x%x]", st.status, st.additional);
        return Result(kSasRcFailure);
    }
    const ExpanderType& kind = kExpanderTypes[type.i - 1];
    // A 2500-byte image of type 1 goes as four 512-byte pieces and one of 452; of type 8 as 1024,
    // 1024 and 452.
    for (uint32_t offset = 0; offset < image.size();) {
        const uint32_t left = static_cast<uint32_t>(image.size()) - offset;
        const uint32_t piece = left < kind.piece ? left : kind.piece;
        rc = SendPiece(*this, ses, kind.bufferId, offset, image, piece);
        if (rc != KIV_OK) {
            ErrMsg("Failed To Update Firmware At Offset[0x%x]", offset);
            break;
        }
        rc = MicrocodeStatus(*this, ses, &st);
        if (rc != KIV_OK) {
            ErrMsg("Failed To Get Firmware Status At Offset[0x%x]", offset);
            break;
        }
        // A status with bit 0x80 set after a piece stops the loop; pieces already sent stay sent.
        if (st.status & 0x80) {
            ErrMsg("Completion With Errors, Status = [0x%x], Additional Status = [0x%x], Offset[0x%x]", st.status,
                   st.additional, offset);
            rc = kSasRcFailure;
            break;
        }
        offset += piece;
    }
    // rc is KIV_OK only when every piece and status read succeeded; otherwise it is the code that
    // stopped the loop.
    return Result(rc);
}

// Sends with buffer id 2 in fixed 512-byte pieces; the status is judged only after the last piece.
int CKivlibCLISAS::Exe_Enc_UpdateFw_Cmd(int count, char** words) {
    // Enclosures 1 to 9 are targets 128 to 136.
    static const ArgSpec kNo = {"no", ArgKind::Int, 1, kSasEnclosureCount, kEncMissing, kEncMissing};
    static const ArgSpec kPath = {"path", ArgKind::Text, 1, kMaxPath, kPathMissing, kPathMissing};
    ArgValue no, path;
    if (ReadArg(count, words, kNo, &no) != ArgState::Ok || ReadArg(count, words, kPath, &path) != ArgState::Ok)
        return 1;
    const uint8_t target = static_cast<uint8_t>(no.i + 127);
    if (!OffersMicrocode(*this, target)) return Fail("This Enclosure Does Not Support Firmware Update");
    Msg("Updating...Please Wait, It May Take 1 To 5 Minutes");
    std::vector<uint8_t> image;
    uint32_t rc = ReadImage(path.text, &image);
    if (rc != KIV_OK) return Result(rc);
    SesMicrocodeStatus st;
    // A failed first status read is only reported here; the update goes on regardless.
    if (MicrocodeStatus(*this, target, &st) != KIV_OK) ErrMsg("Failed To Get Firmware Status");
    for (uint32_t offset = 0; offset < image.size();) {
        const uint32_t left = static_cast<uint32_t>(image.size()) - offset;
        const uint32_t piece = left < kSesPiece ? left : kSesPiece;
        rc = SendPiece(*this, target, 2, offset, image, piece);
        // A piece that fails ends the command at once with that code, without a final status read.
        if (rc != KIV_OK) {
            ErrMsg("Failed To Update Firmware at offset[0x%x]", offset);
            return Result(rc);
        }
        offset += piece;
    }
    // A failed final status read is reported and its code returned.
    rc = MicrocodeStatus(*this, target, &st);
    if (rc != KIV_OK) {
        ErrMsg("Failed To Get Firmware Status");
    } else if (st.status & 0x80) {
        ErrMsg("Completion With Errors, Status = [0x%x], Additional Status = [0x%x]", st.status, st.additional);
        rc = kSasRcFailure;
    }
    return Result(rc);
}

}  // namespace zv
