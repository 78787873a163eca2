// The encryption-key commands of the vsf set: genkey writes a key file with
// a new key for each encrypted volume set without one, genkey2 one file per
// volume set named after it, dlkey downloads a key file (which unlocks the
// volume sets it names), lock invalidates the loaded key of one volume set,
// unlock only reports success.
//
// Key files are secrets: they are created new (never over an existing file
// or through a link), mode 0600, and removed again when they could not be
// written whole; no key byte is ever printed, and a file is checked whole
// before any of it is sent.
#include <cstring>
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "commands/keys_args.h"
#include "commands/raid_args.h"
#include "commands/raid_display.h"
#include "commands/views_keys.h"
#include "console/document.h"
#include "console/output.h"
#include "kivlib/keys.h"
#include "util/file_image.h"
#include "util/wipe.h"

namespace zv {

namespace {

const char kUsage[] = "Invalid Parameter. Use \"vsf -h\" For Details.";
const char kInvalidKeyFile[] = "Invalid Encryption Key File";
// Firmware whose version number is not above this takes no key file.
constexpr uint32_t kLastVersionWithoutKeys = 143;

// A 16-byte name or serial as a text of at most 16 characters (to the first
// NUL).
std::string Text16(const uint8_t* p) {
    size_t n = 0;
    while (n < 16 && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}
// The same as a line shows it: control bytes as "?".
std::string Shown16(const uint8_t* p) { return Value::Firmware(Text16(p)).TextForm(); }

uint32_t MapCount(const _VOL_MAP& map) {
    return map.count.get() < _VOL_MAP::kCapacity ? map.count.get() : _VOL_MAP::kCapacity;
}

// The first volume set in map order with these 16 name and 16 serial bytes.
const sGUI_VOLUMESET* FindByNameAndSerial(const _VOL_MAP& map, const uint8_t* name, const uint8_t* serial) {
    for (uint32_t i = 0; i < MapCount(map); ++i) {
        const sGUI_VOLUMESET& v = map.entry[i].vol;
        if (std::memcmp(v.volumeName, name, 16) == 0 && std::memcmp(v.volumeSerial, serial, 16) == 0) return &v;
    }
    return nullptr;
}

// A volume-set name genkey2 may use as a file name in the working folder:
// not empty, not "." or "..", no "/" and no control character.
bool PlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

KeyEntryShown Shown(const uint8_t* name, const uint8_t* serial, uint16_t kind) {
    KeyEntryShown s;
    s.name = Text16(name);
    s.serial = Text16(serial);
    s.kind = kind;
    s.keyLength = KeyLengthOfKind(kind);
    return s;
}

}  // namespace

int CKivlibCLI::Exe_Vol_GenerateKeyFile_Cmd(int count, char** words) {
    // vol= and type= are read leniently: a list keeps the numbers read
    // before a failure, a type that is not a number is 0.
    ArgValue vols;
    PeekArg(count, words, kVsfGenKeyArgs[1], &vols);
    ArgValue typeValue;
    const int64_t type = PeekArg(count, words, kVsfGenKeyArgs[2], &typeValue) == ArgState::Ok ? typeValue.i : 0;
    // A key file holds at most one map's worth of entries, and one entry
    // per volume set: two keys for one volume set cannot both be right.
    if (vols.list.size() > kKeyMaxEntries) return Fail("Invalid Parameter.");
    for (size_t i = 0; i < vols.list.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (vols.list[j] == vols.list[i]) return Fail("Invalid Parameter.");
    ArgReader args(count, words, kVsfGenKeyArgs);
    if (args.Read("path") != ArgState::Ok) return 1;
    const std::string path = args.Text("path");
    if (PathExists(path.c_str(), Files())) {
        ErrMsg("File Already Exists.");
        return Result(KIV_ERR_FAILURE);
    }

    auto map = NewZeroed<_VOL_MAP>();
    uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != KIV_OK) return Result(rc);
    const uint32_t total = MapCount(*map);
    std::vector<uint32_t> picked;
    for (int n : vols.list) {
        if (n < 1 || static_cast<uint32_t>(n) > total) {
            ErrMsg("VolumeSet#%02d Not Found", n);
            return Result(KIV_ERR_FAILURE);
        }
        picked.push_back(static_cast<uint32_t>(n) - 1);
    }
    if (vols.list.empty())
        for (uint32_t i = 0; i < total; ++i) picked.push_back(i);

    std::vector<KeyEntry> entries;
    entries.reserve(picked.size());
    KeyFileShown shown;
    shown.path = path;
    for (uint32_t at : picked) {
        const sGUI_VOLUMESET& v = map->entry[at].vol;
        const std::string name = Shown16(v.volumeName), serial = Shown16(v.volumeSerial);
        if (type == 0) {
            if (!(v.volumeFlags.get() & VF_ENCRYPTED)) continue;
            if (v.keyAssigned == 1) {
                SimpleMsg("Name: %s, Serial: %s Already Assigned A Key", name.c_str(), serial.c_str());
                continue;
            }
        } else if (v.keyAssigned != 1) {
            SimpleMsg("Name: %s, Serial: %s Key Not Found. Please Assign A Key", name.c_str(), serial.c_str());
            continue;
        }
        entries.emplace_back();
        KeyEntry& e = entries.back();
        std::memcpy(e.name, v.volumeName, sizeof e.name);
        std::memcpy(e.serial, v.volumeSerial, sizeof e.serial);
        e.kind = v.keyType;
        shown.entries.push_back(Shown(e.name, e.serial, e.kind));
        if (type == 1) continue;   // all-zero key bytes
        uint8_t text[kKeyTextChars];
        const bool ok = GenerateKeyText(HostPlatform(), text);
        std::memcpy(e.key, text, KeyLengthOfKind(e.kind));
        WipeBytes(text, sizeof text);
        if (!ok) {
            // No key without the system's random source.
            ErrMsg("Key Failed\n");
            return Result(KIV_ERR_FAILURE);
        }
    }
    if (entries.empty()) {
        ErrMsg("No New Encrypted-Volume(s) Found");
        return Result(KIV_ERR_FAILURE);
    }

    SecretBytes buffer;
    LayOutKeyBuffer(entries, &buffer);
    switch (WriteKeyFile(path.c_str(), buffer.data(), buffer.size(), Files())) {
        case KeyFileWrite::Ok: break;
        case KeyFileWrite::Exists:
            ErrMsg("File Already Exists.");
            return Result(KIV_ERR_FAILURE);
        case KeyFileWrite::CannotCreate:
            ErrMsg("Failed To Create FilePath In %s\n", path.c_str());
            return Result(KIV_ERR_FAILURE);
        case KeyFileWrite::WriteFailed:
            ErrMsg("Key Failed\n");
            return Result(KIV_ERR_FAILURE);
    }
    SimpleMsg("Key Information: %s\n", path.c_str());
    const std::vector<uint8_t> masked = MaskedKeyBuffer(buffer.data(), buffer.size());
    dumpdata(masked.data(), static_cast<uint32_t>(masked.size()));
    shown.fileBytes = buffer.size();
    Emit(DescribeKeyFileWritten(shown));
    return Result(KIV_OK);
}

int CKivlibCLI::Exe_Vol_GenerateKeyFile2_Cmd(int, char**) {
    auto map = NewZeroed<_VOL_MAP>();
    const uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != KIV_OK) return Result(rc);
    // Every volume set gets its run and its lines; the command ends with the
    // first run that failed. The document lists the key files written, one
    // or many.
    DocListMember("key_file");
    int result = 0;
    for (uint32_t i = 0; i < MapCount(*map); ++i) {
        // The file is named like the volume set (without the spaces that pad
        // the name) and lies in the working folder, never anywhere else.
        std::string name = Text16(map->entry[i].vol.volumeName);
        name.erase(name.find_last_not_of(' ') + 1);
        if (!PlainFileName(name)) {
            ErrMsg("Failed To Create FilePath In %s\n", Value::Firmware(name).TextForm().c_str());
            const int refused = Result(KIV_ERR_FAILURE);
            if (result == 0) result = refused;
            continue;
        }
        std::string vol = "vol=" + std::to_string(i + 1);
        std::string path = "path=" + name;
        char* w[] = {&vol[0], &path[0]};
        const int run = Exe_Vol_GenerateKeyFile_Cmd(2, w);
        if (result == 0) result = run;
    }
    return result;
}

int CKivlibCLI::Exe_Vol_MakeAESKeyInvalid_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    ArgReader args(count, words, kVsfVolArgs);
    if (args.Read("vol") != ArgState::Ok) return 1;
    const int64_t number = args.Int("vol");
    auto map = NewZeroed<_VOL_MAP>();
    const uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != KIV_OK) return Result(rc);
    if (number < 1 || number > MapCount(*map)) return Result(KIV_ERR_NO_SUCH_DEVICE);
    const _VOL_MAP_ENTRY& e = map->entry[number - 1];
    switch (VolumeKeyStateOf(e.vol)) {
        case VolumeKeyState::NotEncrypted: return Fail("Not A Encrypted VolumeSet");
        case VolumeKeyState::NoKey: return Fail("Key Not Found. Please Assign A Key.");
        case VolumeKeyState::Locked: return Fail("VolumeSet Already Locked");
        case VolumeKeyState::Unlocked: break;
    }
    return Result(KivLockEncryptedVolSet(static_cast<uint8_t>(e.index.get())));
}

int CKivlibCLI::Exe_Vol_MakeAESKeyValid_Cmd(int, char**) { return Result(KIV_OK); }

int CKivlibCLI::Exe_Vol_DownloadKeyFile_Cmd(int count, char** words) {
    if (FirmwareVersionNumber(CachedSysInfo().firmwareVersion) <= kLastVersionWithoutKeys) {
        ErrMsg("The Current Version Of Firmware Do Not Support This Function.");
        ErrMsg("Please Update Firmware Using Web-Based Manager");
        return 1;
    }
    ArgReader args(count, words, kVsfDlKeyArgs);
    if (args.Read("path") != ArgState::Ok) return 1;
    const std::string path = args.Text("path");
    // The file is read whole, and exactly, before anything is looked at.
    std::vector<uint8_t> file;
    uint32_t rc = KIV_ERR_OPEN_FILE;
    switch (ReadWholeFile(path.c_str(), &file, kKeyFileMaxBytes, Files())) {
        case ImageRead::Ok: rc = DownloadKeyFile(file.data(), file.size(), path); break;
        case ImageRead::TooLarge:
            ErrMsg(kInvalidKeyFile);
            rc = KIV_ERR_FAILURE;
            break;
        default: break;
    }
    WipeBytes(file.data(), file.size());
    return Result(rc);
}

int CKivlibCLI::Do_DownloadKey_Cmd(unsigned char* data, int length) {
    return static_cast<int>(DownloadKeyFile(data, length < 0 ? 0 : static_cast<size_t>(length), std::string()));
}

uint32_t CKivlibCLI::DownloadKeyFile(const uint8_t* data, size_t length, const std::string& path) {
    std::vector<KeyEntryRef> entries;
    if (!CheckKeyFile(data, length, &entries)) {
        ErrMsg(kInvalidKeyFile);
        return KIV_ERR_FAILURE;
    }
    auto map = NewZeroed<_VOL_MAP>();
    uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != KIV_OK) return rc;
    KeyFileShown shown;
    shown.path = path;
    shown.fileBytes = length;
    for (const KeyEntryRef& e : entries) {
        KeyEntryShown s = Shown(e.name, e.serial, e.kind);
        s.matched = FindByNameAndSerial(*map, e.name, e.serial) != nullptr;
        SimpleMsg("Volume:%s Serial:%s Status:%s", Shown16(e.name).c_str(), Shown16(e.serial).c_str(),
                  s.matched ? "Encryption Key Assigned" : "Volume Not Found");
        shown.entries.push_back(s);
    }
    rc = KivUpdateFirmware(data, static_cast<uint32_t>(length));
    if (rc != KIV_OK) return rc;
    rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != KIV_OK) return rc;
    // Only the volume sets the file named are judged: each must now be
    // unlocked (or not encrypted at all).
    bool stillLocked = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!shown.entries[i].matched) continue;
        const sGUI_VOLUMESET* v = FindByNameAndSerial(*map, entries[i].name, entries[i].serial);
        if (!v) continue;
        shown.entries[i].stateKnown = true;
        shown.entries[i].state = VolumeKeyStateOf(*v);
        if (VolumeLocked(*v)) stillLocked = true;
    }
    Emit(DescribeKeyDownload(shown));
    if (stillLocked) {
        ErrMsg(kInvalidKeyFile);
        return KIV_ERR_FAILURE;
    }
    return KIV_OK;
}

}  // namespace zv
