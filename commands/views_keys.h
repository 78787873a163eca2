// The views of the encryption-key commands (vsf genkey, genkey2, dlkey).
// Their text form is their message, dump and result lines, printed as the
// work goes; the views add what a JSON reader wants to know of the key file
// and the key states, and show nothing in the text form. No view ever holds
// a key byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/view.h"
#include "kivlib/keys.h"
#include "kivlib/records.h"

namespace zv {

// One entry of a key file, without its key.
struct KeyEntryShown {
    std::string name;                 // as the file holds it (at most 16 characters)
    std::string serial;
    uint16_t kind = 0;
    uint16_t keyLength = 0;
    bool matched = false;             // dlkey: a volume set has this name and serial
    bool stateKnown = false;          // dlkey: read after the download
    VolumeKeyState state = VolumeKeyState::NotEncrypted;
};

struct KeyFileShown {
    std::string path;
    uint64_t fileBytes = 0;
    std::vector<KeyEntryShown> entries;
};

// genkey: the key file written.
View DescribeKeyFileWritten(const KeyFileShown& d);
// dlkey: the key file sent, its entries and the key state of each volume
// set they named.
View DescribeKeyDownload(const KeyFileShown& d);

}  // namespace zv
