// CRC-32 (reflected polynomial 0xEDB88320, as zlib and Ethernet use it),
// accumulated over data given in one or more pieces.
#pragma once
#include <cstdint>

namespace zv {

class Crc32 {
public:
    Crc32() { Reset(); }
    Crc32& Reset() {
        m_reg = 0xFFFFFFFFu;
        return *this;
    }
    void AddData(const void* bytes, uint32_t length);
    uint32_t GetCrc32() const { return m_reg ^ 0xFFFFFFFFu; }

private:
    uint32_t m_reg;
};

}  // namespace zv
