// A platform whose random source hands out scripted bytes, then `fill`
// forever, or fails.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "transport/platform.h"

namespace zvtest {

class ScriptedRandom : public zv::Platform {
public:
    std::deque<uint8_t> script;
    uint8_t fill = 0;
    bool fail = false;
    int calls = 0;
    bool RandomBytes(void* buf, size_t n) override {
        ++calls;
        if (fail) return false;
        uint8_t* p = static_cast<uint8_t*>(buf);
        for (size_t i = 0; i < n; ++i) {
            if (script.empty()) {
                p[i] = fill;
            } else {
                p[i] = script.front();
                script.pop_front();
            }
        }
        return true;
    }
};

}  // namespace zvtest
