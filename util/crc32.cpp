#include "util/crc32.h"

#include <array>

namespace zv {
namespace {

std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t[i] = c;
    }
    return t;
}

const std::array<uint32_t, 256>& Table() {
    static const std::array<uint32_t, 256> t = MakeTable();
    return t;
}

}  // namespace

void Crc32::AddData(const void* bytes, uint32_t length) {
    const auto& t = Table();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < length; ++i) m_reg = (m_reg >> 8) ^ t[(m_reg ^ p[i]) & 0xFF];
}

}  // namespace zv
