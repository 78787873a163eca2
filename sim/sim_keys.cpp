// Key files taken through the firmware download (code 31, function 0): a
// download whose image begins with the key-file marker is a key file, not a
// firmware image. The firmware checks it whole (header text, the size field
// against the bytes received, the CRC-32, entries that fill the space before
// the CRC, each with the key length of its kind) and refuses a damaged one
// ("Q", nothing changes). For each entry whose 16 name and 16 serial bytes
// are those of an encrypted volume set of the entry's key kind:
//   - a volume set without a key takes the entry's key and is unlocked;
//   - a volume set with a key is unlocked when the entry's key is that key,
//     and stays locked otherwise.
// Key bytes are kept in the volume's state and never logged.
#include <cstring>
#include <string>
#include <vector>

#include "sim/firmware.h"
#include "sim/sim_config.h"
#include "util/crc32.h"
#include "util/le.h"

namespace zv {
namespace sim {

namespace {

constexpr char kMarker[] = "KivEncryptionKeyFile";
constexpr size_t kMarkerLen = 20, kHeaderText = 56, kEntriesAt = 64, kHead = 36, kMaxFile = 68 + 128 * 292;

size_t KeyLength(uint16_t kind) {
    static const size_t kLength[] = {256, 64, 256, 32};
    return kind < 4 ? kLength[kind] : 0;
}

struct Entry {
    const uint8_t* name;
    const uint8_t* serial;
    uint16_t kind;
    const uint8_t* key;
    size_t keyLength;
};

bool Parse(const std::vector<uint8_t>& f, std::vector<Entry>* out) {
    const size_t n = f.size();
    if (n < kEntriesAt + 4 || n > kMaxFile || std::memcmp(f.data(), kMarker, kMarkerLen) != 0) return false;
    for (size_t i = kMarkerLen; i < kHeaderText; ++i)
        if (f[i] != ' ') return false;
    if (rd32(f.data() + 60) != n) return false;
    Crc32 crc;
    crc.AddData(f.data(), static_cast<uint32_t>(n - 4));
    if (crc.GetCrc32() != rd32(f.data() + n - 4)) return false;
    for (size_t at = kEntriesAt; at < n - 4;) {
        if (n - 4 - at < kHead || out->size() == 128) return false;
        Entry e{f.data() + at, f.data() + at + 16, rd16(f.data() + at + 32), f.data() + at + kHead,
                rd16(f.data() + at + 34)};
        if (e.keyLength != KeyLength(e.kind) || n - 4 - at - kHead < e.keyLength) return false;
        out->push_back(e);
        at += kHead + e.keyLength;
    }
    return true;
}

// The 16 name or serial bytes of a volume record.
std::vector<uint8_t> Field16(const std::string& text) {
    std::vector<uint8_t> b(16, 0);
    PutText(b.data(), 16, text);
    return b;
}

}  // namespace

bool IsKeyFileImage(const std::vector<uint8_t>& image) {
    return image.size() >= kMarkerLen && std::memcmp(image.data(), kMarker, kMarkerLen) == 0;
}

SimReply TakeKeyFile(SimController& c, const std::vector<uint8_t>& file) {
    SimState& st = c.State();
    ++st.keyDownloads;
    std::vector<Entry> entries;
    if (!Parse(file, &entries)) {
        c.Log("key file refused: it fails its checks");
        return SimReply::Status('Q');
    }
    unsigned unlocked = 0;
    for (const Entry& e : entries) {
        for (auto& kv : st.volumes) {
            SimVolume& v = kv.second;
            if (v.capacity == 0 || Field16(v.name) != std::vector<uint8_t>(e.name, e.name + 16) ||
                Field16(v.serial) != std::vector<uint8_t>(e.serial, e.serial + 16))
                continue;
            if (!(v.flags & VF_ENCRYPTED) || v.keyType != e.kind) break;
            const std::vector<uint8_t> key(e.key, e.key + e.keyLength);
            if (v.keyAssigned != 1) {
                v.key = key;
                v.keyAssigned = 1;
            }
            if (v.key == key) {
                v.flags |= VF_KEY_LOADED;
                ++unlocked;
            }
            break;
        }
    }
    c.Log("key file received: " + std::to_string(entries.size()) + " entries, " + std::to_string(unlocked) +
          " volume sets unlocked");
    return SimReply::Status('A');
}

}  // namespace sim
}  // namespace zv
