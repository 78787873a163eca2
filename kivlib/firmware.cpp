// Firmware download: the block requests, the image file read, and the two
// forms of KivUpdateFirmware.
#include "kivlib/firmware.h"

#include <cstring>

#include "kivlib/kivlib.h"
#include "proto/frame.h"
#include "util/file_image.h"

namespace zv {

// Ties the area size to a full block's request length at compile time, so changing the block size
// or the area cannot let Next() report a length that runs past m_area.
static_assert(FwBlockRequestLen(kFwBlockBytes) == kFwRequestArea + 1,
              "a full block's request reaches one byte past the area");

// m_count rounds up: a 1025-byte image gives (1025 + 511) / 512 = 3 blocks, the last holding one
// byte. A null or unfitting image gives 0, so Next() returns 0 on its first call.
FirmwareBlocks::FirmwareBlocks(const uint8_t* image, uint32_t length)
    : m_image(image), m_length(length),
      m_count(image && FirmwareImageFits(length) ? (length + kFwBlockBytes - 1) / kFwBlockBytes : 0) {
    // The code-31 header (signature, function), zeros after it.
    BuildExtRequestData(EXT_UPDATE_FW, nullptr, 0, m_area, sizeof m_area);
}

// Writing through a volatile pointer keeps the compiler from dropping these stores as dead just
// before the object goes.
FirmwareBlocks::~FirmwareBlocks() {
    // The area may hold key material.
    volatile uint8_t* p = m_area;
    for (size_t i = 0; i < sizeof m_area; ++i) p[i] = 0;
}

uint32_t FirmwareBlocks::Next() {
    if (m_next >= m_count) return 0;
    const uint32_t at = m_next * kFwBlockBytes;
    // The last block takes what remains: at offset 1024 of a 1025-byte image, n is 1.
    const uint32_t n = m_length - at < kFwBlockBytes ? m_length - at : kFwBlockBytes;
    std::memcpy(m_area + kFwBlockDataAt, m_image + at, n);
    // The block number is 15 bits, low byte first: block 300 gives 0x2C then 0x01. Bit 0x80 of the
    // high byte is left for the last-block flag set below.
    m_area[kFwBlockNumberAt] = static_cast<uint8_t>(m_next);
    m_area[kFwBlockNumberAt + 1] = static_cast<uint8_t>((m_next >> 8) & 0x7F);
    if (m_next + 1 == m_count) m_area[kFwBlockNumberAt + 1] |= kFwLastBlockFlag;
    ++m_next;
    return FwBlockRequestLen(n);
}

uint32_t ReadFirmwareImage(const char* path, std::vector<uint8_t>* image, FileSystem* fs) {
    switch (ReadWholeFile(path, image, kFwMaxImageBytes, fs)) {
        // A file that was read whole but is empty is refused as a parameter error, like one over
        // the limit.
        case ImageRead::Ok: return image->empty() ? KIV_ERR_PARAM : KIV_OK;
        case ImageRead::TooLarge: return KIV_ERR_PARAM;
        default: return KIV_ERR_OPEN_FILE;
    }
}

uint32_t FirmwareVersionNumber(const uint8_t (&fw)[16]) {
    uint32_t v = 0;
    for (size_t i : {1, 3, 4}) {
        if (fw[i] < '0' || fw[i] > '9') break;
        v = v * 10 + static_cast<uint32_t>(fw[i] - '0');
    }
    return v;
}

bool DownloadBlockMaskedRange(const uint8_t* frame, uint32_t length, FrameRange* out) {
    // Frame: header (3), length (2), code (1), then the request data.
    constexpr uint32_t kData = 6;
    if (!frame || !out || length <= kData + kFwBlockDataAt || frame[5] != CMD_EXTENDED) return false;
    const uint8_t* d = frame + kData;
    if (d[0] != kExtSignatureLen || std::memcmp(d + 1, kExtSignature, kExtSignatureLen) != 0 ||
        d[kExtFunctionAt] != EXT_UPDATE_FW)
        return false;
    // The last-block flag is ignored, so the single block of a one-block image also counts as
    // block 0.
    const bool first = d[kFwBlockNumberAt] == 0 && (d[kFwBlockNumberAt + 1] & 0x7F) == 0;
    uint32_t from = kData + kFwBlockDataAt + (first ? kFwDumpShownBytes : 0);
    // Clamping to the frame length makes a block 0 too short to reach past its shown bytes return
    // false rather than an inverted range.
    if (from > length) from = length;
    *out = FrameRange{from, length};
    return from < length;
}

// ---- the library operations ----------------------------------------------

uint32_t CKivlib::KivUpdateFirmware(const uint8_t* image, uint32_t length) {
    if (!image || !FirmwareImageFits(length)) return KIV_ERR_PARAM;
    FirmwareBlocks blocks(image, length);
    const uint32_t total = blocks.Count();
    if (m_progress) m_progress->Blocks(0, total);
    uint8_t reply[kFwBlockReplyCap];
    uint32_t rc = KIV_OK;
    // Stop() is asked before every block, the first included. The loop ends after the first block
    // whose rc is not OK, and that rc is returned.
    for (uint32_t n = blocks.Next(); n != 0 && rc == KIV_OK; n = blocks.Next()) {
        if (m_progress && m_progress->Stop()) {
            rc = KIV_ERR_FAILURE;
            break;
        }
        int32_t len = 0;
        rc = KivCmdReadWrite(CMD_EXTENDED, blocks.Data(), n, reply, sizeof reply, len);
        // Block() is zero-based, so after block 0 the report is 1 of total.
        if (rc == KIV_OK && m_progress) m_progress->Blocks(blocks.Block() + 1, total);
    }
    return rc;
}

uint32_t CKivlib::KivUpdateFirmware(const char* path) {
    if (!path || !*path) return KIV_ERR_PARAM;
    if (!FirmwareAboveV142(m_sysInfo.firmwareVersion)) return KIV_ERR_UNSUPPORTED;
    if (std::strlen(path) > kMaxFilePathChars) return KIV_ERR_PARAM;
    std::vector<uint8_t> image;
    const uint32_t rc = ReadFirmwareImage(path, &image, m_files);
    if (rc != KIV_OK) return rc;
    // image lives until the send returns, which FirmwareBlocks needs because it reads the image
    // through a pointer.
    return KivUpdateFirmware(image.data(), static_cast<uint32_t>(image.size()));
}

}  // namespace zv
