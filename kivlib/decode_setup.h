// Pure decoders of the settings records: each setting's value -> text table
// as the settings displays show it, and the clock registers -> a date. They
// talk to no controller and print nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kivlib/setup_records.h"

namespace zv {

// The texts of one setting, by value.
struct SettingTexts {
    const char* const* texts;
    size_t count;
    // The text of a value; a value beyond the table (a setting stored by
    // other means) reads "Unknown(<value>)" and is never looked up past it.
    std::string Of(unsigned value) const;
};

namespace settingtexts {
// sys showcfg
extern const SettingTexts kDisabledEnabled;   // 0 "Disabled", 1 "Enabled"
extern const SettingTexts kEnabledDisabled;   // 0 "Enabled", 1 "Disabled"
extern const SettingTexts kPriority;          // background task priority
extern const SettingTexts kHostMode;          // "RAID", "JBOD"
extern const SettingTexts kSataMode;          // "SATA150" ... "SATA300+NCQ"
extern const SettingTexts kHddReadAhead;
extern const SettingTexts kVolumeReadAhead;
extern const SettingTexts kQueueDepth;
extern const SettingTexts kOnOff;             // "ON", "OFF"
extern const SettingTexts kSasMux;
extern const SettingTexts kMaxCommandLength;
extern const SettingTexts kDiskWriteCache;
extern const SettingTexts kWriteSame;
extern const SettingTexts kHotPluggedRebuild;
extern const SettingTexts kTruncation;
extern const SettingTexts kSmartOption;
extern const SettingTexts kSmartInterval;
// adsys info
extern const SettingTexts kTler;
extern const SettingTexts kTimeout;
extern const SettingTexts kRetryCount;
extern const SettingTexts kBufferThreshold;
extern const SettingTexts kReadAhead;
extern const SettingTexts kAvStreams;
extern const SettingTexts kOptimizeAvRecording;
extern const SettingTexts kPhyStatus;
extern const SettingTexts kSataSpeed;
// hddpwr info
extern const SettingTexts kStaggerPowerOn;    // seconds
extern const SettingTexts kLowPowerIdle;
extern const SettingTexts kLowRpm;
extern const SettingTexts kSpinDown;          // minutes
// sys getpwrbt
extern const SettingTexts kPowerButton;       // 0 "On", 1 "Off"
}  // namespace settingtexts

// The clock registers as a date. Binary-coded decimal: the year within the
// century (2000 + both digits), the month (tens in bit 0x10), the day,
// minutes and seconds (tens in bits 0x70); the hour in 12-hour mode (bit
// 0x40) with its tens in bit 0x10 and PM in bit 0x20, else tens in bits 0x30.
struct RtcTime {
    int year, month, day, hour, minute, second;
    bool twelveHour;
    bool pm;
};
RtcTime DecodeRtc(const _RTC_INFO& rtc);

}  // namespace zv
