// Overwrites memory that held a secret (a password) so that no copy of it
// outlives its use; the writes are not optimised away (the C library's
// explicit_bzero is made for this and clears a whole buffer at memset speed).
#pragma once
#include <string.h>

#include <cstddef>
#include <cstring>

namespace zv {

inline void WipeBytes(void* p, size_t n) {
    if (p && n) explicit_bzero(p, n);
}

// The characters of a NUL-terminated text.
inline void WipeText(char* text) {
    if (text) WipeBytes(text, std::strlen(text));
}

// Wipes `n` bytes at `p` when the scope ends, on every way out (a buffer
// that held a page with a password, a reply frame).
class WipeOnScopeExit {
public:
    WipeOnScopeExit(void* p, size_t n) : m_p(p), m_n(n) {}
    ~WipeOnScopeExit() { WipeBytes(m_p, m_n); }
    WipeOnScopeExit(const WipeOnScopeExit&) = delete;
    WipeOnScopeExit& operator=(const WipeOnScopeExit&) = delete;

private:
    void* m_p;
    size_t m_n;
};

}  // namespace zv
