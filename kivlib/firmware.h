// Firmware download: an image (a firmware image, or another download the
// firmware takes through function 0 of code 31, such as a key file) sent in
// 512-byte blocks. The operations are members of the library object
// (kivlib.h):
//
//   KivUpdateFirmware(image, length)   the image, held in memory
//   KivUpdateFirmware(path)            a file, read whole first, then sent
//
// Every block is one request: the extended prefix with function 0, byte 10
// zero, the block number (bit 0x80 of its high byte marks the last block),
// the block's bytes and one byte more. The blocks are laid out in one
// request area, zeroed once before the first block, so the byte after a
// short last block is what the block before it left there. A block that
// fails ends the download; its result is the download's.
//
// An image is never sent in part on account of the host: a file is read
// whole (and refused when it changed while being read) before the first
// block goes out, and images that are empty or larger than the 15-bit block
// numbers can count (16 MiB) are refused (6) with nothing sent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivlib/setup.h"
#include "proto/protocol.h"
#include "util/file_system.h"

namespace zv {

constexpr uint32_t kFwRequestArea = 525;      // the request area the blocks share
constexpr uint32_t kFwBlockReplyCap = 2048;
// Longest file path the file commands and the path form take.
constexpr size_t kMaxFilePathChars = 511;

// The requests of one download, built in order in one request area.
class FirmwareBlocks {
public:
    // The image must stay alive while blocks are built.
    FirmwareBlocks(const uint8_t* image, uint32_t length);
    ~FirmwareBlocks();
    FirmwareBlocks(const FirmwareBlocks&) = delete;
    FirmwareBlocks& operator=(const FirmwareBlocks&) = delete;

    // Blocks of the image (0 for an image that cannot be sent).
    uint32_t Count() const { return m_count; }
    // Lays out the next block and returns its request length (data bytes
    // after the code), 0 when every block has been built.
    uint32_t Next();
    const uint8_t* Data() const { return m_area; }
    // The block Next() built last.
    uint32_t Block() const { return m_next - 1; }

private:
    const uint8_t* m_image;
    uint32_t m_length;
    uint32_t m_count;
    uint32_t m_next = 0;
    // One byte more than the area: the byte after a full block, which no
    // block ever writes, is sent as zero.
    uint8_t m_area[kFwRequestArea + 1];
};

// Whether an image of this length can be sent: 1 to 16 MiB.
inline bool FirmwareImageFits(uint64_t length) { return length > 0 && length <= kFwMaxImageBytes; }

// Reads an image file whole: 0 with the image; 6 for an empty file or one
// beyond 16 MiB; 7 for a file that is missing, unreadable, not a regular
// file, or changed size while it was read.
uint32_t ReadFirmwareImage(const char* path, std::vector<uint8_t>* image, FileSystem* fs = nullptr);

// The firmware version number of a version text: its characters 1, 3 and 4
// read as a decimal number up to the first that is not a digit ("V1.49"
// gives 149, "V1.4x" 14, "Vx" 0).
uint32_t FirmwareVersionNumber(const uint8_t (&firmwareVersion)[16]);

// Debug dumps never show an image: of a download block request (frame
// bytes) they show the header and the block number, and of block 0 the first
// 64 image bytes; the rest of the frame, checksum included, is masked. False
// for any other request.
constexpr uint32_t kFwDumpShownBytes = 64;
bool DownloadBlockMaskedRange(const uint8_t* frame, uint32_t length, FrameRange* out);

// What a download reports while it runs.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    // `sent` of `total` blocks have been taken by the firmware (called with
    // 0 before the first block and after each block taken).
    virtual void Blocks(uint32_t sent, uint32_t total) = 0;
    // Asked before each block is sent: true ends the download there (the
    // firmware takes only a whole image, so one cut short is not installed).
    virtual bool Stop() { return false; }
};

}  // namespace zv
