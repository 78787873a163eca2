// Overwrites memory that held a secret (a password) so that no copy of it
// outlives its use; the writes are not optimised away.
#pragma once
#include <cstddef>
#include <cstring>

namespace zv {

inline void WipeBytes(void* p, size_t n) {
    if (!p) return;
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) v[i] = 0;
}

// The characters of a NUL-terminated text.
inline void WipeText(char* text) {
    if (text) WipeBytes(text, std::strlen(text));
}

}  // namespace zv
