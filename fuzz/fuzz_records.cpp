// Fuzz target: the exchange and the record decoders. An in-memory transport
// answers each request with the next piece of the input, usually wrapped in a
// well-formed frame so that the decoders see arbitrary payloads.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "proto/frame.h"
#include "kivlib/kivlib_ex.h"

namespace {

class FuzzTransport : public zv::KivInterface {
public:
    FuzzTransport(const uint8_t* d, size_t n) : data_(d), size_(n) {}

    int32_t syncSend(zv::_IF_CMD_BLOCK* b) override {
        // Past the end of the input (or the cap) the controller answers with
        // nothing: an empty read fails the exchange as a time-out does, but
        // leaves nothing in the reply area to clear, so the library's loops
        // over every volume set or page stay cheap. Time-outs and the other
        // transport codes come from the input itself.
        if (++exchanges_ > 20000 || pos_ + 3 > size_) return 0;
        const uint8_t mode = data_[pos_];
        size_t len = static_cast<size_t>(data_[pos_ + 1]) | (static_cast<size_t>(data_[pos_ + 2]) << 8);
        pos_ += 3;
        if (len > size_ - pos_) len = size_ - pos_;
        const uint8_t* chunk = data_ + pos_;
        pos_ += len;
        if (mode & 0x80) {   // a transport code
            return -static_cast<int32_t>(mode & 0x0F);
        }
        if (mode & 0x40) {   // raw bytes, maybe no frame at all
            size_t n = len < b->readLength ? len : b->readLength;
            if (n) std::memcpy(b->readBuffer, chunk, n);
            return static_cast<int32_t>(n);
        }
        uint32_t n = zv::BuildReplyFrame(chunk, static_cast<uint32_t>(len), b->readBuffer,
                                         static_cast<uint32_t>(b->readLength));
        return static_cast<int32_t>(n);
    }
    int32_t getMTU() override { return 1400; }
    intptr_t getDeviceHandle() override { return 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int exchanges_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000) return 0;
    static zv::CKivlibEx& lib = *new zv::CKivlibEx;   // one per process: a new session per input
    if (lib.KivInitSession(new FuzzTransport(data, size)) != 0) {
        // The session may fail half way; the object must stay usable.
    }
    zv::sSYSTEM_INFO info;
    lib.KivGetSysInfo(&info);
    zv::sGUI_RAIDSET set;
    zv::sGUI_VOLUMESET vol;
    zv::sGUI_PHY_DRV drv;
    zv::sGUI_ENC_PROPERTY prop;
    lib.KivGetRaidSetInfo(0, &set);
    lib.KivGetVolSetInfo(1, &vol);
    lib.KivGetPhysicalDriveInfo(2, &drv);
    lib.KivGetPhysicalDriveInfo(0, 3, &drv);
    lib.KivGetEnclosureProperty(0, &prop);
    uint8_t id[64] = {0};
    lib.KivGetIdentifyString(id);
    uint32_t model = 0;
    lib.KivGetModelNumber(model);

    // The maps are large; the builders start them afresh, so one of each
    // serves every input.
    static const auto raid = std::make_unique<zv::_RAID_MAP>();
    static const auto vols = std::make_unique<zv::_VOL_MAP>();
    static const auto drives = std::make_unique<zv::_DRV_MAP>();
    lib.KivHelpBuildRaidSetMap(raid.get());
    lib.KivHelpBuildVolumeSetMap(vols.get());
    lib.KivHelpBuildDeviceMap(drives.get());
    if (raid->count.get() > zv::_RAID_MAP::kCapacity || vols->count.get() > zv::_VOL_MAP::kCapacity ||
        drives->count.get() > zv::_DRV_MAP::kCapacity)
        __builtin_trap();

    lib.GetVolumeSetPhysicalLocation(3);
    lib.CheckDuplicateOfChIdLun(2, 0, 0);
    uint8_t c = 255, i = 255, l = 255;
    lib.GetFreeChIdLun(&c, &i, &l);
    uint8_t reply[64];
    int32_t len = 0;
    lib.KivCmdReadWrite(zv::CMD_POLL_EVENT, nullptr, 0, reply, sizeof(reply), len);
    if (len < 0) __builtin_trap();
    return 0;
}
