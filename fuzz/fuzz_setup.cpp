// Fuzz target: the setup-data reader and the records built from it. The
// controller identifies itself as the input's first byte chooses (model,
// platform, volume sets: every layout, and none); every other request is
// answered with the next piece of the input: page content of any length,
// short replies, status letters, damaged frames, transport failures. The
// records are then described as the displays show them, in both forms.
// The first byte's top two bits choose one group of reads per input (pages
// and fields; the displays; the fibre and subsystem records; the writers),
// so each input costs one group's exchanges and every group is reached.
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/views_settings.h"
#include "console/json.h"
#include "kivlib/kivlib_ex.h"
#include "proto/frame.h"

namespace {

class FuzzTransport : public zv::KivInterface {
public:
    FuzzTransport(const uint8_t* d, size_t n, uint8_t shape) : data_(d), size_(n), shape_(shape) {}

    int32_t syncSend(zv::_IF_CMD_BLOCK* b) override {
        if (++exchanges_ > 4000) return 0;
        const uint8_t code = b->writeLength > 5 ? b->writeBuffer[5] : 0;
        if (code == zv::CMD_IDENTIFY) return Reply(b, Identify());
        if (code == zv::CMD_GET_SYSINFO) return Reply(b, SysInfo());
        // Past the end of the input (or the cap) the controller answers with
        // nothing: an empty read fails the exchange as a time-out does, but
        // leaves nothing in the reply area to clear, so the library's loops
        // over every volume set or page stay cheap. Time-outs and the other
        // transport codes come from the input itself.
        if (pos_ + 3 > size_) return 0;
        const uint8_t mode = data_[pos_];
        size_t len = static_cast<size_t>(data_[pos_ + 1]) | (static_cast<size_t>(data_[pos_ + 2] & 0x07) << 8);
        pos_ += 3;
        if (len > size_ - pos_) len = size_ - pos_;
        const uint8_t* chunk = data_ + pos_;
        pos_ += len;
        if (mode & 0x80) return -static_cast<int32_t>(mode & 0x0F);   // a transport code
        if (mode & 0x40) {                                             // raw bytes
            const size_t n = len < b->readLength ? len : b->readLength;
            if (n) std::memcpy(b->readBuffer, chunk, n);
            return static_cast<int32_t>(n);
        }
        return static_cast<int32_t>(zv::BuildReplyFrame(chunk, static_cast<uint32_t>(len), b->readBuffer,
                                                        static_cast<uint32_t>(b->readLength)));
    }
    int32_t getMTU() override { return 1400; }
    intptr_t getDeviceHandle() override { return 0; }

private:
    std::string Identify() const {
        std::string id(44, '\0');
        std::memcpy(&id[0], "Movra RAID Subsystem", 20);
        std::memcpy(&id[20], (shape_ & 0x08) ? "KIV-7310" : "KIV-1882", 8);
        return id;
    }
    std::string SysInfo() const {
        zv::sSYSTEM_INFO s{};
        std::memcpy(s.firmwareVersion, (shape_ & 0x10) ? "V1.42" : "V1.56", 5);
        s.platformCode = (shape_ & 0x03) ? 8 : 0;
        s.maxVolumeSets = (shape_ & 0x04) ? 128 : 16;
        s.interfaceType = (shape_ & 0x20) ? 3 : 2;
        s.hasEthernet = 1;
        s.utcClock = 1;
        s.maxRaidSets = 4;
        return std::string(reinterpret_cast<const char*>(&s), sizeof s);
    }
    int32_t Reply(zv::_IF_CMD_BLOCK* b, const std::string& payload) {
        return static_cast<int32_t>(zv::BuildReplyFrame(payload.data(), static_cast<uint32_t>(payload.size()),
                                                        b->readBuffer, static_cast<uint32_t>(b->readLength)));
    }

    const uint8_t* data_;
    size_t size_;
    uint8_t shape_;
    size_t pos_ = 0;
    int exchanges_ = 0;
};

void Both(const zv::View& v) {
    const std::string text = zv::RenderText(v);
    zv::JsonWriter w;
    w.BeginObject();
    zv::RenderJsonMembers(v, w, nullptr);
    w.EndObject();
    if (text.size() > (1u << 20)) __builtin_trap();
}

void ReadPagesAndFields(zv::CKivlibEx& lib, const uint8_t* data, size_t size) {
    // Pages into buffers of several sizes, with and without a range.
    const uint32_t capacity = 1024u + 512u * data[1];
    std::string pages(capacity, '\0');
    zv::CFieldInfo range(static_cast<int64_t>(data[2]) * 100, data[1], 0);
    lib.KivGetSetupPage(reinterpret_cast<uint8_t*>(&pages[0]), capacity, (data[2] & 1) ? &range : nullptr);

    // Every field, plain and with an adjustment from the input.
    uint8_t field[128];
    for (uint32_t f = 0; f < zv::kSetupFieldCount; f += 1 + (data[1] & 7)) {
        uint32_t len = 0;
        zv::CFieldInfo adjust(data[2] % 40, data[1] % 70, data[(f % (size - 1)) + 1] & 0x3F);
        if (lib.KivReadSetupData(f, field, sizeof field, len, (f & 1) ? &adjust : nullptr) == 0 && len > sizeof field)
            __builtin_trap();
    }
}

void ReadDisplays(zv::CKivlibEx& lib) {
    zv::SystemConfigDisplay cfg;
    cfg.interfaceType = lib.CachedSysInfo().interfaceType;
    if (lib.KivGetSystemConfigInfo(&cfg.config) == 0) {
        Both(zv::DescribeSystemConfig(cfg));
        Both(zv::DescribeHddPower(cfg.config));
    }
    zv::_SYS_ADVANCED_FEATURES_INFO adv;
    if (lib.KivGetAdvancedFeaturesInfo(&adv) == 0) Both(zv::DescribeAdvancedFeatures(adv));
    zv::_RTC_INFO rtc;
    if (lib.KivGetRTCInfo(reinterpret_cast<uint8_t*>(&rtc), sizeof rtc) == 0) Both(zv::DescribeRtcTime(rtc));
    uint8_t button = 0;
    if (lib.KivGetNumberOfPower(&button) == 0) Both(zv::DescribePowerButton(button));
}

void ReadFibreAndSubsystem(zv::CKivlibEx& lib, const uint8_t* data) {
    // Records of the fibre and subsystem extras.
    zv::_FIBRE_CONFIG port;
    lib.KivGetFibreConfig(data[1] & 3, &port);
    zv::_FIBRE_HOST_WWNAME_LIST names;
    if (lib.KivGetFibreHostNameList(&names) == 0 && names.count > zv::kFibreMaxHostNames) __builtin_trap();
    zv::_FIBRE_VOL_HOST_FILTER_LIST filters;
    if (lib.KivGetFibreHostFilterList(data[1] & 3, data[2] & 0x7F, &filters) == 0 &&
        filters.count > zv::kFibreFiltersPerVolume)
        __builtin_trap();
    zv::_U320_SCSI_TARGET_CONFIG scsi;
    lib.KivGetU320ScsiTargetConfig(&scsi);
    uint8_t pw[16];
    lib.KivGetPassword(pw, sizeof pw);
    uint8_t serial[16];
    lib.KivGetUnitSerial(serial, sizeof serial);
}

// The writers, which read the setup data before they write it.
void Write(zv::CKivlibEx& lib, const uint8_t* data) {
    lib.KivDelFibreHostName(data[2] % 21);
    lib.KivDelFibreHostFilter(data[1] & 3, data[2] & 0x7F, data[1] % 9);
    lib.KivSetFibreConfigSpeed(data[1] & 3, data[2] & 3);
    lib.KivSetQas(data[1] & 3, data[2] & 1);
    lib.KivSetMaxCmdLen(data[2] % 6);
    const uint8_t bytes[300] = {1, 2, 3};
    lib.KivWriteSetupData(zv::FLD_FIBRE_HOST_FILTERS, bytes, sizeof bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 0x40000) return 0;
    const uint8_t shape = data[0];
    static zv::CKivlibEx& lib = *new zv::CKivlibEx;   // one per process: a new session per input
    lib.KivInitSession(new FuzzTransport(data + 3, size - 3, shape));

    const int group = shape >> 6;
    if (group == 0) {
        ReadPagesAndFields(lib, data, size);
    } else if (group == 1) {
        ReadDisplays(lib);
    } else if (group == 2) {
        ReadFibreAndSubsystem(lib, data);
    } else {
        Write(lib, data);
    }
    return 0;
}
