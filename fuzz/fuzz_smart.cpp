// Fuzz target: the SMART table of any attribute and threshold pages, for
// one drive or two, as text and as JSON, and the drive-test status display.
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/views_smart.h"
#include "console/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zv::SmartDriveReport r;
    uint8_t head[4] = {0, 0, 0, 0};
    std::memcpy(head, data, size < sizeof head ? size : sizeof head);
    size_t off = size < sizeof head ? size : sizeof head;
    auto take = [&](void* out, size_t len) {
        std::memset(out, 0, len);
        const size_t n = size - off < len ? size - off : len;
        if (n) std::memcpy(out, data + off, n);
        off += n;
    };
    take(&r.data, sizeof r.data);
    take(&r.thresholds, sizeof r.thresholds);
    r.drive = static_cast<int>(static_cast<int8_t>(head[0])) * 3;
    r.solidState = head[1];
    r.outcome = static_cast<zv::SmartDriveReport::Outcome>(head[2] % 4);
    // Two drives only when the input asks: the second, a copy of the first,
    // reaches the multi-drive layout and nothing else, at twice the work.
    const zv::View v = (head[3] & 2) ? zv::DescribeSmart({r, r}) : zv::DescribeSmart({r});
    const std::string text = zv::RenderText(v);
    zv::JsonWriter w;
    w.BeginObject();
    zv::RenderJsonMembers(v, w, nullptr);
    w.EndObject();

    zv::RwTestReport rw;
    take(&rw.status, sizeof rw.status);
    rw.drive = head[3];
    rw.result = head[3] & 1;
    zv::RenderText(zv::DescribeRwTestStatus({rw}));
    return text.empty() ? 1 : 0;
}
