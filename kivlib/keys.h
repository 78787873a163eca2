// Encryption key material: the key buffer (the exact content of a key file),
// the key-text generator and the checks a key file passes before it is
// downloaded.
//
// Key buffer, every number unsigned little-endian, nothing padded:
//   0    56  header text: "KivEncryptionKeyFile" and 36 spaces
//   56    4  reserved, 0
//   60    4  total size in bytes (68 plus the entries)
//   64       entries, back to back: name (16), serial (16), key kind (2),
//            key length L (2, fixed by the kind), L key bytes
//   size-4 4 CRC-32 of every byte before it
//
// Key files are secrets: whoever holds one unlocks the volumes it names.
// Buffers that hold key bytes wipe them when they go, and a dump of a key
// buffer shows '*' for every key byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kivlib/records.h"
#include "transport/platform.h"
#include "util/file_system.h"
#include "util/le.h"

namespace zv {

constexpr char kKeyFileMarker[] = "KivEncryptionKeyFile";
constexpr uint32_t kKeyMarkerBytes = 20;
constexpr uint32_t kKeyHeaderTextBytes = 56;
constexpr uint32_t kKeyEntriesAt = 64;
constexpr uint32_t kKeyCrcBytes = 4;
constexpr uint32_t kKeyFileMinBytes = kKeyEntriesAt + kKeyCrcBytes;   // 68: no entry
constexpr uint32_t kKeyEntryHeadBytes = 36;
constexpr uint32_t kKeyTextChars = 256;
constexpr uint32_t kKeyMaxEntries = 128;                              // one volume map
constexpr uint32_t kKeyEntryMaxBytes = kKeyEntryHeadBytes + kKeyTextChars;
constexpr uint32_t kKeyFileMaxBytes = kKeyFileMinBytes + kKeyMaxEntries * kKeyEntryMaxBytes;   // 37444

struct sKEY_FILE_HEADER {
    uint8_t text[kKeyHeaderTextBytes];
    le32 reserved;
    le32 totalSize;
};
static_assert(sizeof(sKEY_FILE_HEADER) == kKeyEntriesAt, "sKEY_FILE_HEADER size");
static_assert(offsetof(sKEY_FILE_HEADER, reserved) == 56, "reserved");
static_assert(offsetof(sKEY_FILE_HEADER, totalSize) == 60, "totalSize");

struct sKEY_ENTRY_HEAD {
    uint8_t volumeName[16];
    uint8_t volumeSerial[16];
    le16 keyKind;
    le16 keyLength;
};
static_assert(sizeof(sKEY_ENTRY_HEAD) == kKeyEntryHeadBytes, "sKEY_ENTRY_HEAD size");
static_assert(offsetof(sKEY_ENTRY_HEAD, volumeSerial) == 16, "volumeSerial");
static_assert(offsetof(sKEY_ENTRY_HEAD, keyKind) == 32, "keyKind");
static_assert(offsetof(sKEY_ENTRY_HEAD, keyLength) == 34, "keyLength");

// Key bytes of an entry of this kind: 256, 64, 256, 32 for kinds 0 to 3,
// none for any other kind.
uint16_t KeyLengthOfKind(uint16_t kind);

// Bytes that are wiped when they go: key texts, key buffers, key files read.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(size_t n);
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    // Wipes what it held and holds n zero bytes.
    void Reset(size_t n);
    uint8_t* data() { return m_bytes.get(); }
    const uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size = 0;
};

// One key text of 256 characters from the operating system's random source:
// an upper-case first letter, exactly one space at a position from 1 to
// 254, lower-case letters elsewhere. Every letter and the space position
// are drawn without bias (values that would favour some outcomes are drawn
// again). False, with the text wiped, when the source fails.
bool GenerateKeyText(Platform& random, uint8_t (&text)[kKeyTextChars]);

// One entry of a key buffer being built.
struct KeyEntry {
    uint8_t name[16] = {};
    uint8_t serial[16] = {};
    uint16_t kind = 0;
    uint8_t key[kKeyTextChars] = {};   // the first KeyLengthOfKind(kind) bytes are used
    KeyEntry() = default;
    KeyEntry(const KeyEntry& o);
    KeyEntry& operator=(const KeyEntry& o);
    ~KeyEntry();
};

// Bytes of the key buffer of these entries.
uint32_t KeyBufferSize(const std::vector<KeyEntry>& entries);
// Lays out the key buffer of these entries (at most 128) into out: header,
// entries in order, CRC-32. False for more than 128 entries.
bool LayOutKeyBuffer(const std::vector<KeyEntry>& entries, SecretBytes* out);

// One entry of a key file as it lies in the file.
struct KeyEntryRef {
    const uint8_t* name;     // 16 bytes
    const uint8_t* serial;   // 16 bytes
    uint16_t kind;
    uint16_t keyLength;
    uint32_t keyAt;          // offset of the key bytes in the file
};

// Whether a key file may be downloaded: 68 to 37444 bytes; the header text;
// the size field equal to the length; the CRC-32 over every byte before it;
// entries (at most 128) that fill the bytes from 64 to the CRC exactly, each
// with the key length its kind gives. entries (may be null) receives them.
bool CheckKeyFile(const uint8_t* data, size_t length, std::vector<KeyEntryRef>* entries = nullptr);

// A copy of a key buffer for a dump: header, entry heads and CRC as they
// are, every key byte '*'. A buffer that fails the checks is masked from
// offset 64 to its CRC.
std::vector<uint8_t> MaskedKeyBuffer(const uint8_t* data, size_t length);

enum class KeyFileWrite : uint8_t {
    Ok,
    Exists,         // something (a file, a link, even a dangling one) has the name
    CannotCreate,   // the file could not be created; nothing was
    WriteFailed,    // a write, the sync or the close failed; the file was removed
};

// Creates the key file `path` with `length` bytes: created new, never
// through a link (O_CREAT|O_EXCL|O_NOFOLLOW), mode 0600 whatever the umask,
// written whole and synced; a file that could not be completed is removed.
// fs: null for the process's own file system.
KeyFileWrite WriteKeyFile(const char* path, const uint8_t* data, size_t length, FileSystem* fs = nullptr);

// Key state of a volume set, from its record.
enum class VolumeKeyState : uint8_t { NotEncrypted, NoKey, Locked, Unlocked };
VolumeKeyState VolumeKeyStateOf(const sGUI_VOLUMESET& vol);
// "not_encrypted", "no_key", "locked", "unlocked".
const char* VolumeKeyStateName(VolumeKeyState state);
// Encrypted and still locked: the encrypted bit without the key-loaded bit.
inline bool VolumeLocked(const sGUI_VOLUMESET& vol) {
    return (vol.volumeFlags.get() & (VF_ENCRYPTED | VF_KEY_LOADED)) == VF_ENCRYPTED;
}

}  // namespace zv
