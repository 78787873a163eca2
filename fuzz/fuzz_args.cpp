// The key=value readers on arbitrary words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/args.h"

// Splits the input at 0xFF bytes into at most five words, dropping zero bytes so each stays one C
// string, then runs every key=value reader on them under three keys and traps if an array read
// returns more than the entry cap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Up to four words separated by 0xFF bytes.
    std::vector<std::string> store(1);
    for (size_t i = 0; i < size && store.size() <= 4; ++i) {
        if (data[i] == 0xFF) store.emplace_back();
        else if (data[i]) store.back() += static_cast<char>(data[i]);
    }
    std::vector<char*> words;
    // The pointers stay valid because store is not resized after this point.
    for (auto& s : store) words.push_back(&s[0]);
    int n = static_cast<int>(words.size());
    char buf[64];
    int iv = 0;
    double dv = 0;
    std::vector<int> list;
    for (const char* key : {"k", "drv", ""}) {
        zv::GetArgStringValue(n, words.data(), key, buf, sizeof buf);
        zv::GetArgIntValue(n, words.data(), key, &iv);
        zv::GetArgDoubleValue(n, words.data(), key, &dv);
        if (zv::GetArgArrayValue(n, words.data(), key, list) && list.size() > zv::kMaxArrayEntries)
            __builtin_trap();
    }
    for (auto& s : store) {
        // atoui64 only sees words that the SAS address check has accepted.
        if (zv::IsValidSASAddress(s.c_str())) zv::atoui64(s.c_str());
        zv::find_match_str_amount(s.c_str(), "create5060");
    }
    return 0;
}
