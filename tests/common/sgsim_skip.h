// Whether the tool can run here under zodiviz-sgsim, which answers its
// SG_IO requests through seccomp user notification in a private mount
// namespace: it must be built for this test program (ZV_SGSIM_PATH), the
// build must run natively (qemu-i386 does not carry SG_IO) and the tests
// must run as root.
#pragma once
#include <unistd.h>

#include <string>

namespace zvtest {

// Why such a test cannot run here, or nullptr when it can.
inline const char* SgsimUnavailable() {
#ifndef ZV_SGSIM_PATH
    return "zodiviz-sgsim is not built";
#else
    if (!std::string(ZV_EMULATOR).empty()) return "the emulated build cannot pass SG_IO";
    if (geteuid() != 0) return "needs root for a private mount namespace";
    return nullptr;
#endif
}

}  // namespace zvtest
