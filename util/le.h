// Little-endian fields of firmware records.
//
// Firmware records are copied byte for byte from replies, and their numeric
// fields sit at offsets that are not always aligned (and a 64-bit field would
// change a struct's size between the x86-64 and i386 builds). So every field
// is a byte array with alignment 1, and numbers are decoded explicitly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zv {

template <typename T, size_t N>
struct LeField {
    uint8_t b[N];
    T get() const {
        T v = 0;
        for (size_t i = 0; i < N; ++i) v |= static_cast<T>(static_cast<T>(b[i]) << (8 * i));
        return v;
    }
    void set(T v) {
        for (size_t i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    operator T() const { return get(); }
    LeField& operator=(T v) { set(v); return *this; }
};

using le16 = LeField<uint16_t, 2>;
using le32 = LeField<uint32_t, 4>;
using le64 = LeField<uint64_t, 8>;
static_assert(sizeof(le16) == 2 && alignof(le16) == 1, "le16 layout");
static_assert(sizeof(le32) == 4 && alignof(le32) == 1, "le32 layout");
static_assert(sizeof(le64) == 8 && alignof(le64) == 1, "le64 layout");

inline uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t rd64(const uint8_t* p) {
    return static_cast<uint64_t>(rd32(p)) | (static_cast<uint64_t>(rd32(p + 4)) << 32);
}
inline void wr16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
inline void wr32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void wr64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies at most min(srcLen, dstSize) bytes and zeroes the rest of dst.
inline size_t BoundedCopy(void* dst, size_t dstSize, const void* src, size_t srcLen) {
    size_t n = srcLen < dstSize ? srcLen : dstSize;
    if (n && src) std::memcpy(dst, src, n);
    if (n < dstSize) std::memset(static_cast<uint8_t*>(dst) + n, 0, dstSize - n);
    return n;
}

// Fixed-width firmware text (NUL-padded, maybe unterminated) as a C string
// in a buffer one byte longer.
template <size_t N>
struct FwText {
    char s[N + 1];
    explicit FwText(const uint8_t (&src)[N]) {
        std::memcpy(s, src, N);
        s[N] = 0;
    }
    const char* c_str() const { return s; }
};

}  // namespace zv
