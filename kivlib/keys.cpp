// Key buffers, key texts and key-file checks (keys.h), and the library's
// KivGenerateAESKeyBuffer.
#include "kivlib/keys.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "kivlib/kivlib.h"
#include "util/crc32.h"
#include "util/file_image.h"
#include "util/wipe.h"

namespace zv {

// Kinds outside 0 to 3 give 0, so KeyBufferSize, LayOutKeyBuffer and the key copy in
// KivGenerateAESKeyBuffer treat such an entry as a head with no key bytes.
uint16_t KeyLengthOfKind(uint16_t kind) {
    switch (kind) {
        case 0: return 256;
        case 1: return 64;
        case 2: return 256;
        case 3: return 32;
        default: return 0;
    }
}

// Without the encrypted bit the key fields are not looked at, and any keyAssigned other than 1
// counts as no key.
VolumeKeyState VolumeKeyStateOf(const sGUI_VOLUMESET& vol) {
    const uint32_t flags = vol.volumeFlags.get();
    if (!(flags & VF_ENCRYPTED)) return VolumeKeyState::NotEncrypted;
    if (vol.keyAssigned != 1) return VolumeKeyState::NoKey;
    return (flags & VF_KEY_LOADED) ? VolumeKeyState::Unlocked : VolumeKeyState::Locked;
}

const char* VolumeKeyStateName(VolumeKeyState state) {
    switch (state) {
        case VolumeKeyState::NotEncrypted: return "not_encrypted";
        case VolumeKeyState::NoKey: return "no_key";
        case VolumeKeyState::Locked: return "locked";
        case VolumeKeyState::Unlocked: return "unlocked";
    }
    return "not_encrypted";
}

// At least one byte is allocated, so data() is not null when n is 0. The () value-initialises
// every byte to zero.
SecretBytes::SecretBytes(size_t n) : m_bytes(new uint8_t[n ? n : 1]()), m_size(n) {}

SecretBytes::~SecretBytes() { WipeBytes(m_bytes.get(), m_size); }

void SecretBytes::Reset(size_t n) {
    // The old bytes are wiped before the unique_ptr frees them.
    WipeBytes(m_bytes.get(), m_size);
    m_bytes.reset(new uint8_t[n ? n : 1]());
    m_size = n;
}

KeyEntry::KeyEntry(const KeyEntry& o) : kind(o.kind) {
    std::memcpy(name, o.name, sizeof name);
    std::memcpy(serial, o.serial, sizeof serial);
    std::memcpy(key, o.key, sizeof key);
}

KeyEntry& KeyEntry::operator=(const KeyEntry& o) {
    if (this != &o) {
        kind = o.kind;
        std::memcpy(name, o.name, sizeof name);
        std::memcpy(serial, o.serial, sizeof serial);
        std::memcpy(key, o.key, sizeof key);
    }
    return *this;
}

// Every KeyEntry, copies included, wipes its own key array when destroyed.
KeyEntry::~KeyEntry() { WipeBytes(key, sizeof key); }

namespace {

// Random values drawn from a pool of operating-system random bytes, refilled
// as it runs out; the pool is wiped when it goes.
class RandomDraws {
public:
    explicit RandomDraws(Platform& source) : m_source(source) {}
    ~RandomDraws() { WipeBytes(m_pool, sizeof m_pool); }

    bool Byte(uint8_t* out) {
        // m_at starts at the pool's size, so the first Byte() fills the pool. A source failure is
        // passed on as false.
        if (m_at == sizeof m_pool) {
            if (!m_source.RandomBytes(m_pool, sizeof m_pool)) return false;
            m_at = 0;
        }
        *out = m_pool[m_at++];
        return true;
    }
    // A value below n (2 <= n <= 65536) with every value equally likely:
    // 16-bit draws at or above the largest multiple of n are drawn again.
    bool Below(uint32_t n, uint32_t* out) {
        // For n of 26, 65536 % 26 is 16, so limit is 65520 and each letter comes from exactly 2520
        // accepted values. Draws of 65520 to 65535 are drawn again.
        const uint32_t limit = 65536u - 65536u % n;
        for (;;) {
            uint8_t lo = 0, hi = 0;
            if (!Byte(&lo) || !Byte(&hi)) return false;
            const uint32_t v = lo | (static_cast<uint32_t>(hi) << 8);
            if (v < limit) {
                *out = v % n;
                return true;
            }
        }
    }

private:
    Platform& m_source;
    uint8_t m_pool[512];
    size_t m_at = sizeof m_pool;
};

}  // namespace

bool GenerateKeyText(Platform& random, uint8_t (&text)[kKeyTextChars]) {
    RandomDraws draws(random);
    bool ok = true;
    for (uint32_t i = 0; ok && i < kKeyTextChars; ++i) {
        uint32_t letter = 0;
        ok = draws.Below(26, &letter);
        // A failed draw still writes one letter before the loop ends. The whole text is wiped
        // below.
        text[i] = static_cast<uint8_t>((i == 0 ? 'A' : 'a') + letter);
    }
    uint32_t space = 0;
    // Below(254) gives 0 to 253. The 1 + space below then puts the space at 1 to 254, never over
    // the upper-case first letter and never at the last position.
    ok = ok && draws.Below(kKeyTextChars - 2, &space);   // positions 1..254
    if (!ok) {
        WipeBytes(text, sizeof text);
        return false;
    }
    text[1 + space] = ' ';
    return true;
}

uint32_t KeyBufferSize(const std::vector<KeyEntry>& entries) {
    // One kind-3 entry gives 68 + 36 + 32 = 136 bytes.
    uint32_t size = kKeyFileMinBytes;
    for (const KeyEntry& e : entries) size += kKeyEntryHeadBytes + KeyLengthOfKind(e.kind);
    return size;
}

bool LayOutKeyBuffer(const std::vector<KeyEntry>& entries, SecretBytes* out) {
    if (!out || entries.size() > kKeyMaxEntries) return false;
    const uint32_t size = KeyBufferSize(entries);
    out->Reset(size);
    uint8_t* p = out->data();
    sKEY_FILE_HEADER head;
    std::memset(head.text, ' ', sizeof head.text);
    std::memcpy(head.text, kKeyFileMarker, kKeyMarkerBytes);
    head.reserved = 0;
    head.totalSize = size;
    std::memcpy(p, &head, sizeof head);
    // After the loop, at equals size - 4 because KeyBufferSize added the same head and key
    // lengths. The CRC goes there, over the at bytes before it.
    uint32_t at = kKeyEntriesAt;
    for (const KeyEntry& e : entries) {
        sKEY_ENTRY_HEAD h;
        std::memcpy(h.volumeName, e.name, sizeof h.volumeName);
        std::memcpy(h.volumeSerial, e.serial, sizeof h.volumeSerial);
        const uint16_t len = KeyLengthOfKind(e.kind);
        h.keyKind = e.kind;
        h.keyLength = len;
        std::memcpy(p + at, &h, sizeof h);
        std::memcpy(p + at + kKeyEntryHeadBytes, e.key, len);
        at += kKeyEntryHeadBytes + len;
    }
    Crc32 crc;
    crc.AddData(p, at);
    wr32(p + at, crc.GetCrc32());
    return true;
}

bool CheckKeyFile(const uint8_t* data, size_t length, std::vector<KeyEntryRef>* entries) {
    if (entries) entries->clear();
    if (!data || length < kKeyFileMinBytes || length > kKeyFileMaxBytes) return false;
    if (std::memcmp(data, kKeyFileMarker, kKeyMarkerBytes) != 0) return false;
    for (uint32_t i = kKeyMarkerBytes; i < kKeyHeaderTextBytes; ++i)
        if (data[i] != ' ') return false;
    if (rd32(data + 60) != length) return false;
    const size_t end = length - kKeyCrcBytes;
    Crc32 crc;
    crc.AddData(data, static_cast<uint32_t>(end));
    if (crc.GetCrc32() != rd32(data + end)) return false;
    std::vector<KeyEntryRef> found;
    for (size_t at = kKeyEntriesAt; at < end;) {
        // Rejects an entry head that runs into the CRC and a 129th entry. Because each step
        // advances exactly to the end of a key, the loop ends exactly at end for a file that
        // passes.
        if (end - at < kKeyEntryHeadBytes || found.size() == kKeyMaxEntries) return false;
        KeyEntryRef e;
        e.name = data + at;
        e.serial = data + at + 16;
        e.kind = rd16(data + at + 32);
        e.keyLength = rd16(data + at + 34);
        if (e.keyLength != KeyLengthOfKind(e.kind)) return false;
        e.keyAt = static_cast<uint32_t>(at + kKeyEntryHeadBytes);
        // The key bytes must lie before the CRC; for example, a kind-0 entry needs 256 bytes after
        // its 36-byte head.
        if (end - e.keyAt < e.keyLength) return false;
        found.push_back(e);
        at = e.keyAt + e.keyLength;
    }
    if (entries) entries->swap(found);
    return true;
}

std::vector<uint8_t> MaskedKeyBuffer(const uint8_t* data, size_t length) {
    std::vector<uint8_t> copy(data, data + (data ? length : 0));
    std::vector<KeyEntryRef> entries;
    if (CheckKeyFile(copy.data(), copy.size(), &entries)) {
        for (const KeyEntryRef& e : entries) std::memset(copy.data() + e.keyAt, '*', e.keyLength);
    } else if (copy.size() > kKeyEntriesAt) {
        const size_t end = copy.size() >= kKeyFileMinBytes ? copy.size() - kKeyCrcBytes : copy.size();
        std::memset(copy.data() + kKeyEntriesAt, '*', end - kKeyEntriesAt);
    }
    return copy;
}

KeyFileWrite WriteKeyFile(const char* path, const uint8_t* data, size_t length, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : DefaultFileSystem();
    if (!path || !*path || (length && !data)) return KeyFileWrite::CannotCreate;
    // O_EXCL with O_CREAT refuses any existing name, and O_NOFOLLOW refuses a link as the last
    // component. Both of these failures map to Exists below.
    const int raw = fs.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (raw < 0) {
        const int err = fs.LastError();
        return err == EEXIST || err == ELOOP ? KeyFileWrite::Exists : KeyFileWrite::CannotCreate;
    }
    FileHandle fd(fs, raw);
    // The open mode is reduced by the umask, so fchmod sets 0600 on the open descriptor.
    bool ok = fs.Fchmod(fd.get(), 0600) == 0;
    for (size_t done = 0; ok && done < length;) {
        const ssize_t w = fs.Write(fd.get(), data + done, length - done);
        // A write interrupted by a signal is retried. A zero-byte write counts as a failure, which
        // keeps the loop from spinning.
        if (w < 0 && fs.LastError() == EINTR) continue;
        if (w <= 0) ok = false;
        else done += static_cast<size_t>(w) < length - done ? static_cast<size_t>(w) : length - done;
    }
    ok = ok && fs.Fsync(fd.get()) == 0;
    // Close runs before ok is tested, so the descriptor is closed even after a failed write or
    // sync.
    ok = fd.Close() == 0 && ok;
    if (ok) {
        SyncFolderOf(path, &fs);   // the new name on the disk too
        return KeyFileWrite::Ok;
    }
    // The name was free and this call created the file: what it holds is
    // this call's partial key file.
    fs.Unlink(path);
    return KeyFileWrite::WriteFailed;
}

// ---- the library operation ------------------------------------------------

uint32_t CKivlib::KivGenerateAESKeyBuffer(uint8_t count, const uint8_t* positions, uint32_t* bufferLength,
                                          uint8_t* buffer) {
    // More positions than one map holds (possible only with repeats) are
    // refused before anything is read.
    if (!bufferLength || !buffer || (count && !positions) || count > kKeyMaxEntries) return KIV_ERR_PARAM;
    // nothrow turns an allocation failure into a KIV_ERR_ALLOC result instead of an exception.
    std::unique_ptr<_VOL_MAP> map(new (std::nothrow) _VOL_MAP());
    if (!map) return KIV_ERR_ALLOC;
    uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != KIV_OK) return rc;
    const uint32_t vols = map->count.get() < _VOL_MAP::kCapacity ? map->count.get() : _VOL_MAP::kCapacity;
    std::vector<uint32_t> picked;
    if (count) {
        for (uint32_t i = 0; i < count; ++i) {
            // One out-of-range position fails the whole call before any key is made. Repeated
            // positions are kept, and each gives its own entry.
            if (positions[i] >= vols) return KIV_ERR_FAILURE;
            picked.push_back(positions[i]);
        }
    } else {
        for (uint32_t i = 0; i < vols; ++i) picked.push_back(i);
    }
    std::vector<KeyEntry> entries;
    // Reserving up front keeps the vector from reallocating, which would copy key bytes as entries
    // are added.
    entries.reserve(picked.size());
    Platform& random = HostPlatform();
    for (uint32_t at : picked) {
        const sGUI_VOLUMESET& v = map->entry[at].vol;
        // Only encrypted volumes with no key assigned get a key; the others are passed over.
        if (!(v.volumeFlags.get() & VF_ENCRYPTED) || v.keyAssigned == 1) continue;
        entries.emplace_back();
        KeyEntry& e = entries.back();
        std::memcpy(e.name, v.volumeName, sizeof e.name);
        std::memcpy(e.serial, v.volumeSerial, sizeof e.serial);
        e.kind = v.keyType;
        uint8_t text[kKeyTextChars];
        const bool ok = GenerateKeyText(random, text);
        // Only the kind's key length is copied from the 256-character text; for example, kind 3
        // takes its first 32 characters.
        std::memcpy(e.key, text, KeyLengthOfKind(e.kind));
        WipeBytes(text, sizeof text);
        // ok is tested after the copy and the wipe, so the text is wiped on every path. On return,
        // the entries vector wipes the keys it holds.
        if (!ok) return KIV_ERR_FAILURE;
    }
    // Having nothing to key is a failure, for example when every picked volume is unencrypted or
    // already keyed.
    if (entries.empty()) return KIV_ERR_FAILURE;
    const uint32_t size = KeyBufferSize(entries);
    // The size is checked before the buffer is laid out, so a short caller buffer is left
    // untouched and its length is set to 0.
    if (*bufferLength < size) {
        *bufferLength = 0;
        return KIV_ERR_BUFFER_TOO_SMALL;
    }
    SecretBytes laid;
    if (!LayOutKeyBuffer(entries, &laid)) return KIV_ERR_FAILURE;
    std::memcpy(buffer, laid.data(), size);
    *bufferLength = size;
    return KIV_OK;
}

}  // namespace zv
