/*
 * Holds the texts that settings displays show for each stored setting value, and turns clock
 * registers into a date. Each table is a private array of strings. Table wraps it in a
 * SettingTexts with the array's own length as the count, so the count always matches the texts.
 * SettingTexts::Of then maps a value to its text, or to "Unknown(n)" for anything past the table.
 * DecodeRtc unpacks the binary-coded decimal clock fields, each with its own mask for the tens
 * digit.
 */
#include "kivlib/decode_setup.h"

namespace zv {

std::string SettingTexts::Of(unsigned value) const {
    // For example, kPriority.Of(2) gives "Medium(50%)", and kPriority.Of(4) gives "Unknown(4)".
    if (value < count) return texts[value];
    return "Unknown(" + std::to_string(value) + ")";
}

namespace settingtexts {
namespace {
template <size_t N>
constexpr SettingTexts Table(const char* const (&texts)[N]) {
    return SettingTexts{texts, N};
}

// A text's position is the stored value it stands for. kEnabledDisabled reverses this table, and
// inserting a text anywhere shifts every later value.
const char* const kDisabledEnabledT[] = {"Disabled", "Enabled"};
const char* const kEnabledDisabledT[] = {"Enabled", "Disabled"};
const char* const kPriorityT[] = {"Ultra Low(5%)", "Low(20%)", "Medium(50%)", "High(80%)"};
const char* const kHostModeT[] = {"RAID", "JBOD"};
const char* const kSataModeT[] = {"SATA150", "SATA150+NCQ", "SATA300", "SATA300+NCQ"};
const char* const kHddReadAheadT[] = {"Enabled", "Disabled Maxtor", "Disabled"};
const char* const kVolumeReadAheadT[] = {"Normal", "Aggressive", "Conservative", "Disabled"};
// Value 0 is depth 1, and each value n from 1 to 5 is depth 2 to the power n; for example, 3 gives
// "8".
const char* const kQueueDepthT[] = {"1(Disabled)", "2", "4", "8", "16", "32"};
const char* const kOnOffT[] = {"ON", "OFF"};
const char* const kSasMuxT[] = {"Auto", "Internal", "External"};
const char* const kMaxCommandLengthT[] = {"148K", "256K", "512K", "1M", "2M", "4M"};
const char* const kDiskWriteCacheT[] = {"Auto", "Enabled", "Disabled"};
const char* const kWriteSameT[] = {"SAS And SATA", "SAS Only", "SATA Only"};
const char* const kHotPluggedRebuildT[] = {"Blank Disk Only", "Always", "Disabled"};
const char* const kTruncationT[] = {"Multiples Of 10G", "Multiples Of 1G", "No Truncation"};
const char* const kSmartOptionT[] = {"Failed The Drive", "Failed The Drive If Hot Spare Exist", "Alert Only"};
const char* const kSmartIntervalT[] = {"On Demand",  "30 Seconds", "1 Minute", "5 Minutes",
                                       "10 Minutes", "20 Minutes", "30 Minutes", "1 Hour",
                                       "2 Hours",    "3 Hours",    "6 Hours",    "12 Hours"};
const char* const kTlerT[] = {"Default", "Disabled", "5 Seconds", "6 Seconds", "7 Seconds"};
// The order is not monotonic: values 0 to 5 count down from 8 seconds to 3, and value 6 jumps to
// 12 seconds.
const char* const kTimeoutT[] = {"8 Seconds",  "7 Seconds",  "6 Seconds",  "5 Seconds",
                                 "4 Seconds",  "3 Seconds",  "12 Seconds", "17 Seconds",
                                 "22 Seconds", "27 Seconds", "32 Seconds"};
const char* const kRetryCountT[] = {"2 Times", "3 Times"};
const char* const kBufferThresholdT[] = {"75%", "50%", "25%", "5%"};
const char* const kReadAheadT[] = {"Auto", "512K", "1MB", "2MB", "4MB", "6MB", "8MB", "10MB", "12MB", "14MB", "16MB"};
// Steps of 5 from 6 to 36, then steps of 20 from 56 to 256.
const char* const kAvStreamsT[] = {"6",   "11",  "16",  "21",  "26",  "31",  "36",  "56",  "76",
                                   "96",  "116", "136", "156", "176", "196", "216", "236", "256"};
const char* const kOptimizeAvRecordingT[] = {"Disabled", "Mode1", "Mode2", "Mode3"};
const char* const kPhyStatusT[] = {"Default", "Enabled", "Disabled"};
const char* const kSataSpeedT[] = {"Default", "1.5G", "3.0G", "6.0G"};
const char* const kStaggerPowerOnT[] = {"0.4", "0.7", "1.0", "1.5", "2.0", "2.5", "3.0",
                                        "3.5", "4.0", "4.5", "5.0", "5.5", "6.0"};
const char* const kLowPowerIdleT[] = {"Disabled", "2", "3", "4", "5", "6", "7"};
const char* const kLowRpmT[] = {"Disabled", "10", "20", "30", "40", "50", "60"};
const char* const kSpinDownT[] = {"Disabled", "1", "3", "5", "10", "15", "20", "30", "40", "60"};
const char* const kPowerButtonT[] = {"On", "Off"};
}  // namespace

// Table is constexpr, and its arguments are arrays with static storage, so these objects can be
// constant-initialized before any other startup code reads them.
const SettingTexts kDisabledEnabled = Table(kDisabledEnabledT);
const SettingTexts kEnabledDisabled = Table(kEnabledDisabledT);
const SettingTexts kPriority = Table(kPriorityT);
const SettingTexts kHostMode = Table(kHostModeT);
const SettingTexts kSataMode = Table(kSataModeT);
const SettingTexts kHddReadAhead = Table(kHddReadAheadT);
const SettingTexts kVolumeReadAhead = Table(kVolumeReadAheadT);
const SettingTexts kQueueDepth = Table(kQueueDepthT);
const SettingTexts kOnOff = Table(kOnOffT);
const SettingTexts kSasMux = Table(kSasMuxT);
const SettingTexts kMaxCommandLength = Table(kMaxCommandLengthT);
const SettingTexts kDiskWriteCache = Table(kDiskWriteCacheT);
const SettingTexts kWriteSame = Table(kWriteSameT);
const SettingTexts kHotPluggedRebuild = Table(kHotPluggedRebuildT);
const SettingTexts kTruncation = Table(kTruncationT);
const SettingTexts kSmartOption = Table(kSmartOptionT);
const SettingTexts kSmartInterval = Table(kSmartIntervalT);
const SettingTexts kTler = Table(kTlerT);
const SettingTexts kTimeout = Table(kTimeoutT);
const SettingTexts kRetryCount = Table(kRetryCountT);
const SettingTexts kBufferThreshold = Table(kBufferThresholdT);
const SettingTexts kReadAhead = Table(kReadAheadT);
const SettingTexts kAvStreams = Table(kAvStreamsT);
const SettingTexts kOptimizeAvRecording = Table(kOptimizeAvRecordingT);
const SettingTexts kPhyStatus = Table(kPhyStatusT);
const SettingTexts kSataSpeed = Table(kSataSpeedT);
const SettingTexts kStaggerPowerOn = Table(kStaggerPowerOnT);
const SettingTexts kLowPowerIdle = Table(kLowPowerIdleT);
const SettingTexts kLowRpm = Table(kLowRpmT);
const SettingTexts kSpinDown = Table(kSpinDownT);
const SettingTexts kPowerButton = Table(kPowerButtonT);
}  // namespace settingtexts

namespace {
// The tens digit comes from the masked high nibble and the units from the low nibble. The mask
// drops flag bits that share the byte. For example, 0x59 with mask 0x70 gives 59.
int Bcd(uint8_t b, uint8_t tensMask) { return ((b & tensMask) >> 4) * 10 + (b & 0x0F); }
}  // namespace

RtcTime DecodeRtc(const _RTC_INFO& r) {
    RtcTime t{};
    // Only two year digits are stored, so 0x14 reads as 2014.
    t.year = 2000 + Bcd(r.year, 0xF0);
    // The month's tens digit has only bit 0x10, so 0x12 gives 12.
    t.month = Bcd(r.month, 0x10);
    t.day = Bcd(r.day, 0x70);
    t.minute = Bcd(r.minutes, 0x70);
    t.second = Bcd(r.seconds, 0x70);
    // Bit 0x40 picks the hour layout. In 12-hour mode, 0x72 gives hour 12 with PM. In 24-hour
    // mode, 0x23 gives 23.
    t.twelveHour = (r.hours & 0x40) != 0;
    if (t.twelveHour) {
        t.hour = Bcd(r.hours, 0x10);
        t.pm = (r.hours & 0x20) != 0;
    } else {
        t.hour = Bcd(r.hours, 0x30);
        t.pm = false;
    }
    return t;
}

}  // namespace zv
