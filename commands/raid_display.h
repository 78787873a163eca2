// Shared pieces of the RAID controller command set's handlers: the record
// decoders of the library (kivlib/decode_raid.h), the result helpers and the
// heap-held maps. Keys are read from the handler's table (raid_args.h,
// arg_readers.h).
#pragma once
#include <cstdint>
#include <memory>

#include "kivlib/decode_raid.h"
#include "kivlib/records.h"

#include "console/output.h"

namespace zv {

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

}  // namespace zv
