#include "util/crc32.h"

#include <array>
#include <cstddef>

namespace zv {
namespace {

// Tables of the reflected polynomial: table 0 is the classic one (one byte
// per step); table k gives the effect of a byte followed by k zero bytes,
// so eight bytes are taken per step ("slicing by eight"), with the same
// result as one byte at a time.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables MakeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

const Tables& Table() {
    static const Tables t = MakeTables();
    return t;
}

}  // namespace

void Crc32::AddData(const void* bytes, uint32_t length) {
    const Tables& t = Table();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t reg = m_reg;
    // Eight bytes per step, read byte by byte (any alignment, either byte
    // order of the host).
    for (; length >= 8; length -= 8, p += 8) {
        const uint32_t lo = reg ^ (p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
                                   (static_cast<uint32_t>(p[3]) << 24));
        reg = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; length > 0; --length, ++p) reg = (reg >> 8) ^ t[0][(reg ^ *p) & 0xFF];
    m_reg = reg;
}

}  // namespace zv
