// The firmware download of the simulated firmware (code 31, function 0) and
// its firmware store: blocks are taken in order from block 0, the last one
// carrying the 0x80 mark; a block out of order or a second copy of one ends
// the download ("R"), as does the block a scenario makes fail. A complete
// image is staged and takes effect only at the next restart.
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "proto/protocol.h"
#include "sim/firmware.h"
#include "sim/sim_config.h"
#include "util/crc32.h"

namespace zv {
namespace sim {

namespace {

std::string Describe(const SimFirmwareImage& img) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%zu bytes, CRC-32 0x%08X", img.bytes.size(), img.crc32);
    return buf;
}

// An image that begins with a version text ("V1.57 2024-05-01") runs as
// that firmware version once installed.
bool VersionText(const std::vector<uint8_t>& img, uint8_t (&out)[16]) {
    if (img.size() < 5 || img[0] != 'V' || img[2] != '.') return false;
    for (size_t i : {1, 3, 4})
        if (img[i] < '0' || img[i] > '9') return false;
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < sizeof out && i < img.size() && img[i] >= 0x20 && img[i] < 0x7F; ++i) out[i] = img[i];
    return true;
}

// Ends the download in progress with a status letter.
SimReply Abort(SimController& c, char letter, const std::string& why) {
    SimFirmwareStore& fw = c.State().firmwareStore;
    fw.receiving.clear();
    fw.active = false;
    fw.nextBlock = 0;
    c.Log("firmware download ended: " + why);
    return SimReply::Status(letter);
}

// Data after the function byte: byte 0 zero, the block number (low byte,
// then bits 8..14 with the 0x80 mark of the last block), the block's bytes,
// and the one byte that follows them in the request area.
SimReply Block(SimController& c, const uint8_t* p, size_t n) {
    SimFirmwareStore& fw = c.State().firmwareStore;
    ++fw.blocksArrived;
    constexpr size_t kHead = kFwBlockDataAt - kExtParamsAt;   // byte 10 and the block number
    if (n < kHead + 2 || p[0] != 0 || n - kHead - 1 > kFwBlockBytes) return Abort(c, 'G', "malformed block request");
    const size_t bytes = n - kHead - 1;
    const uint32_t block = p[1] | (static_cast<uint32_t>(p[2] & 0x7F) << 8);
    const bool last = (p[2] & kFwLastBlockFlag) != 0;
    if (fw.failBlock >= 0 && block == static_cast<uint32_t>(fw.failBlock))
        return Abort(c, fw.failStatus, "block " + std::to_string(block) + " failed as the scenario asks");
    if (block == 0) {
        fw.receiving.clear();
        fw.active = true;
        fw.nextBlock = 0;
    }
    if (!fw.active || block != fw.nextBlock)
        return Abort(c, 'R', "block " + std::to_string(block) + " where block " + std::to_string(fw.nextBlock) +
                                 " was due");
    if (!last && bytes != kFwBlockBytes) return Abort(c, 'R', "short block " + std::to_string(block) + " before the last");
    fw.receiving.insert(fw.receiving.end(), p + kHead, p + kHead + bytes);
    ++fw.nextBlock;
    if (!last) return SimReply::Status('A');
    if (IsKeyFileImage(fw.receiving)) {
        // A key file, not firmware: nothing is staged.
        std::vector<uint8_t> file;
        file.swap(fw.receiving);
        fw.active = false;
        fw.nextBlock = 0;
        SimReply r = TakeKeyFile(c, file);
        std::fill(file.begin(), file.end(), 0);
        return r;
    }

    SimFirmwareImage img;
    img.bytes.swap(fw.receiving);
    Crc32 crc;
    crc.AddData(img.bytes.data(), static_cast<uint32_t>(img.bytes.size()));
    img.crc32 = crc.GetCrc32();
    img.present = true;
    fw.staged = std::move(img);
    fw.active = false;
    fw.nextBlock = 0;
    ++fw.downloads;
    c.Log("firmware image received: " + Describe(fw.staged) + ", " + std::to_string(block + 1) +
          " blocks; it takes effect at the next restart");
    return SimReply::Status('A');
}

}  // namespace

void InstallDownloadHandlers(SimController& c) { c.SetExtHandler(EXT_UPDATE_FW, &Block); }

void InstallStagedFirmware(SimController& c) {
    SimState& st = c.State();
    SimFirmwareStore& fw = st.firmwareStore;
    if (fw.active) Abort(c, 'R', "restarted in the middle of a download");
    if (!fw.staged.present) return;
    fw.installed = std::move(fw.staged);
    fw.staged = SimFirmwareImage();
    ++fw.installs;
    uint8_t version[16];
    if (VersionText(fw.installed.bytes, version)) std::memcpy(st.sys.firmwareVersion, version, sizeof version);
    c.Log("firmware image installed: " + Describe(fw.installed));
}

}  // namespace sim
}  // namespace zv
