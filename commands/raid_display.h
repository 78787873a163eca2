// Shared pieces of the RAID controller command set's handlers: the record
// decoders of the library (kivlib/decode_raid.h), the result helpers and the
// heap-held maps.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "kivlib/decode_raid.h"
#include "kivlib/records.h"

#include "console/args.h"
#include "console/output.h"

namespace zv {

// "Y"/"N" without regard to case: 1 / 0; -1 for anything else.
int YesNoValue(const char* text);

// Maps are large; they live on the heap for the length of one command.
template <class T>
std::unique_ptr<T> NewZeroed() {
    return std::unique_ptr<T>(new T());
}

// A handler's own refusal: one error line, result 1.
inline int Fail(const char* text) {
    ErrMsg("%s", text);
    return 1;
}

// A library result: its result line, and the code returned as is.
inline int Result(uint32_t rc) {
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

// Whether any word carries "key=".
inline bool Present(int count, char** words, const char* key) {
    std::string pattern = std::string(key) + "=";
    return FoundTargetArg(count, words, pattern.c_str()) >= 0;
}

}  // namespace zv
