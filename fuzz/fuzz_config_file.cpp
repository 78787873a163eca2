// Fuzz target: the configuration-file reader of both restore paths (sys
// restorebin, and the fibre-channel restore with its layout-2 to layout-3
// conversion), with the file of any size and any content. The input's first
// byte chooses the controller (platform, setup layout, whether its writes
// fail, whether the file's identify block is made to name it so the restore
// goes past the model check); the second how the file is made of the rest:
// the rest as it is, or the rest repeated to the size of a configuration
// file (either layout's, or one near it), so short inputs reach the restore
// itself. The file is served through a file system stand-in. The controller
// answers identify, system information, page reads and setup writes; every
// write must lie inside the setup data.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "commands/cli_commands.h"
#include "console/output.h"
#include "kivlib/config_file.h"
#include "proto/frame.h"

namespace {

constexpr char kId[] = "Movra RAID Subsystem";
constexpr char kModel[] = "KIV-1882";

// The file: whatever the input holds, as a regular file of that size.
class InputFile : public zv::FileSystem {
public:
    InputFile(const uint8_t* d, size_t n) : data_(d), size_(n) {}
    int Open(const char*, int, mode_t) override { return 100; }
    int Fstat(int, struct stat* st) override {
        std::memset(st, 0, sizeof *st);
        st->st_mode = S_IFREG | 0600;
        st->st_size = static_cast<off_t>(size_);
        return 0;
    }
    ssize_t Read(int, void* buf, size_t n) override {
        // Reads come back in pieces, as they may from a real file.
        size_t k = size_ - pos_ < n ? size_ - pos_ : n;
        if (k > 4099) k = 4099;
        std::memcpy(buf, data_ + pos_, k);
        pos_ += k;
        return static_cast<ssize_t>(k);
    }
    int Close(int) override { return 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class Controller : public zv::KivInterface {
public:
    Controller(uint8_t shape) : shape_(shape) {
        layout_ = shape & 0x03;
        setup_.assign(zv::kSetupDataBytes[layout_], 0);
    }
    int32_t syncSend(zv::_IF_CMD_BLOCK* b) override {
        if (++exchanges_ > 4000) return zv::IF_ERR_RECV_TIMEOUT;
        const uint8_t code = b->writeLength > 5 ? b->writeBuffer[5] : 0;
        const uint8_t* d = b->writeBuffer + 6;
        const size_t n = b->writeLength >= 7 ? b->writeLength - 7 : 0;
        if (code == zv::CMD_IDENTIFY) {
            uint8_t id[44] = {0};
            std::memcpy(id, kId, 20);
            std::memcpy(id + 20, kModel, 8);
            return Reply(b, id, sizeof id);
        }
        if (code == zv::CMD_GET_SYSINFO) {
            zv::sSYSTEM_INFO s{};
            std::memcpy(s.firmwareVersion, "V1.56 2021-03-02", 16);
            s.interfaceType = 2;
            s.platformCode = layout_ == 0 ? 0 : (shape_ & 0x04) ? 9 : 8;
            s.maxVolumeSets = layout_ >= 2 ? 128 : 16;
            return Reply(b, &s, sizeof s);
        }
        if (code != zv::CMD_EXTENDED || n < 12) return Letter(b, 'G');
        switch (d[9]) {
            case zv::EXT_GET_SETUP_PAGE: {
                const size_t at = static_cast<size_t>(d[11]) * 512;
                if (at >= setup_.size()) return Letter(b, 'T');
                return Reply(b, setup_.data() + at, 512);
            }
            case zv::EXT_WRITE_SETUP_B: {
                if (shape_ & 0x08) return Letter(b, 'O');
                const uint32_t off = zv::rd32(d + 11), len = zv::rd16(d + 15);
                if (len == 0 || len > 512 || off > setup_.size() || len > setup_.size() - off) abort();
                std::memcpy(setup_.data() + off, d + 17, len);
                return Letter(b, 'A');
            }
            case zv::EXT_WRITE_SETUP_A: return Letter(b, 'O');
            default: return Letter(b, 'H');
        }
    }
    int32_t getMTU() override { return 1400; }
    intptr_t getDeviceHandle() override { return 0; }

private:
    int32_t Reply(zv::_IF_CMD_BLOCK* b, const void* p, uint32_t n) {
        return static_cast<int32_t>(
            zv::BuildReplyFrame(p, n, b->readBuffer, static_cast<uint32_t>(b->readLength)));
    }
    int32_t Letter(zv::_IF_CMD_BLOCK* b, char c) {
        const uint8_t l = static_cast<uint8_t>(c);
        return Reply(b, &l, 1);
    }
    uint8_t shape_;
    int layout_;
    int exchanges_ = 0;
    std::vector<uint8_t> setup_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static FILE* sink = std::fopen("/dev/null", "w");
    zv::SetOutput(sink);
    const uint8_t shape = data[0], making = data[1];
    const uint8_t* rest = data + 2;
    const size_t restSize = size - 2;
    std::vector<uint8_t> file(rest, rest + restSize);
    if ((making & 0x03) != 0 && restSize > 0) {
        size_t target = (making & 0x04) ? zv::kConfigFileLarge : zv::kConfigFileSmall;
        if ((making & 0x03) == 2) target = target - 4 + static_cast<size_t>(making >> 3) % 9;   // a few bytes off
        if ((making & 0x03) == 3) target = static_cast<size_t>(making) * 400;
        file.resize(target);
        // Repeated by doubling what is there (a loop per byte would cost
        // more than the restore).
        for (size_t at = restSize; at < target;) {
            const size_t n = at < target - at ? at : target - at;
            std::memcpy(file.data() + at, file.data(), n);
            at += n;
        }
    }
    // The identify block names the controller, so the sizes, the layouts
    // and the conversion are reached.
    if ((shape & 0x10) && file.size() >= zv::kConfigIdentifyBlock) {
        uint8_t* id = file.data() + file.size() - zv::kConfigIdentifyBlock;
        std::memset(id, 0, 28);
        std::memcpy(id, kId, 20);
        std::memcpy(id + 20, kModel, 8);
    }
    InputFile fs(file.data(), file.size());
    static zv::CKivlibCLI& cli = *new zv::CKivlibCLI;   // one per process: a new session per input
    if (cli.KivInitSession(new Controller(shape)) != 0) return 0;
    cli.SetFileSystem(&fs);
    char w0[] = "path=cfg.bin";
    char* words[] = {w0};
    // Both paths: the platform decides which one restorebin takes, and the
    // fibre restore is also run on its own.
    if (shape & 0x20) cli.Exe_Sys_DoFibreModelRestoreRomCfg_CFG_Cmd(1, words);
    else cli.Exe_Sys_RestoreRomCfg_CFG_Cmd(1, words);
    cli.SetFileSystem(nullptr);
    return 0;
}
