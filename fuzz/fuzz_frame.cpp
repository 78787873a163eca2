// Fuzz target: frame length detection, frame validation and checksum.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "proto/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x30000) return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    // Exactly-sized copies, so that any access beyond the given count shows.
    std::unique_ptr<uint8_t[]> buf(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(buf.get(), data, size);

    int valid = zv::KivCkFrameValid(buf.get(), n);
    uint8_t sum = zv::CalCheckSum(buf.get(), n);
    (void)sum;

    // Feed the bytes as a transport would: growing prefixes until the length
    // is known.
    int32_t len = -1;
    for (uint32_t count = 0; count <= n; ++count) {
        len = zv::get_frame_length(buf.get(), count);
        if (len != -1) break;
    }
    if (len < -2) std::abort();
    if (len >= 0 && len < 6) std::abort();

    // A frame declared valid must have a consistent length field.
    if (valid && n >= 5) {
        uint32_t field = static_cast<uint32_t>(data[3]) | (static_cast<uint32_t>(data[4]) << 8);
        if (field + 6 > n) std::abort();
    }

    // Building and re-validating a request from the input always succeeds.
    if (size >= 1 && size < 4096) {
        std::unique_ptr<uint8_t[]> frame(new uint8_t[size + 7]);
        uint32_t total = zv::BuildRequestFrame(data[0], data + 1, n - 1, frame.get(), n + 6);
        if (total != n + 6) std::abort();
        if (!zv::KivCkFrameValid(frame.get(), total)) std::abort();
        if (zv::get_frame_length(frame.get(), total) != static_cast<int32_t>(total)) std::abort();
    }
    return 0;
}
