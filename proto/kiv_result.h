// Result codes of library operations (texts in the console's table).
#pragma once
#include <cstdint>

namespace zv {

// Result codes used by the core operations.
enum : uint32_t {
    KIV_OK = 0,
    KIV_ERR_FAILURE = 1,
    KIV_ERR_INVALID_DATA = 2,       // damaged reply frame
    KIV_ERR_WRITE_MEDIA = 4,
    KIV_ERR_READ_MEDIA = 5,
    KIV_ERR_PARAM = 6,
    KIV_ERR_OPEN_FILE = 7,          // a file missing, unreadable, or changed while read
    KIV_ERR_PASSWORD_REQUIRED = 8,
    KIV_ERR_ALLOC = 11,
    KIV_ERR_BUFFER_TOO_SMALL = 12,
    KIV_ERR_INVALID_INTERFACE = 17,
    KIV_ERR_NO_SUCH_DEVICE = 18,
    KIV_ERR_SEND_TIMEOUT = 19,
    KIV_ERR_RECV_TIMEOUT = 20,
    KIV_ERR_CTRL_FAILED = 21,
    KIV_ERR_CHECK_CONDITION = 22,   // a SAS reply delivered with a check condition
    KIV_ERR_UNKNOWN_STATUS = 63,
    KIV_ERR_UNSUPPORTED = 72,
    KIV_ERR_END_OF_DATA = 84,       // status letter T
};

// Results 13 ("Socket Error.") to 21 ("Controller Failed or Inactive."): the
// way to the controller failed, not the controller's answer. 18 ("No Such
// Device.") is the library's own word for an empty place, never a transport's.
inline bool IsTransportFailure(uint32_t rc) {
    return rc >= 13 && rc <= 21 && rc != KIV_ERR_NO_SUCH_DEVICE;
}

}  // namespace zv
