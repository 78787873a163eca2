// Views of the settings displays. Every setting shows as one line whose
// JSON form is an object with the text the line shows and the stored value.
#include <cstdio>
#include <string>

#include "commands/views_settings.h"
#include "kivlib/decode_setup.h"

namespace zv {

namespace {

// Each display uses one rule for both its header and footer: 79 for the system configuration, 48
// for advanced features and 53 for HDD power.
const char kRule79[] = "===============================================================================\n";
const char kRule48[] = "================================================\n";
const char kRule53[] = "=====================================================\n";

// One setting line: "<label>: <text>" in the text form, {"text", "value"}
// under its key in the JSON form.
void SettingLine(View& v, const char* format, const char* key, const SettingTexts& texts, unsigned value) {
    // The group is keyed by the setting, so the JSON holds the looked-up text and the raw value
    // side by side, while the text form shows only the looked-up text.
    View& g = v.Group(key);
    g.Line(format, {F("text", texts.Of(value))});
    g.Json({J("value", value)});
}

using namespace settingtexts;

// The lines of sys showcfg, in order. byte -1: the maximum SATA mode of the
// system information (shown whatever its value); interface 0: any.
struct ConfigLine {
    const char* format;
    const char* key;
    // This is an offset into the raw bytes of the configuration record, read directly rather than
    // through named fields.
    int byte;
    uint8_t interface;
    const SettingTexts* texts;
    // The mask is applied to the raw byte before the text lookup.
    uint8_t mask;
};
// This order is the order the lines appear in, and an entry that is filtered out or unreadable
// simply leaves its line out.
const ConfigLine kConfigLines[] = {
    {"System Beeper Setting           : %s\n", "system_beeper", 0, 0, &kDisabledEnabled, 0xFF},
    {"Background Task Priority        : %s\n", "background_task_priority", 1, 0, &kPriority, 0xFF},
    {"JBOD/RAID Configuration         : %s\n", "host_mode", 2, 0, &kHostMode, 0xFF},
    {"Max SATA Mode Supported         : %s\n", "max_sata_mode", -1, 2, &kSataMode, 0xFF},
    {"SATA NCQ Support                : %s\n", "sata_ncq", 16, 3, &kEnabledDisabled, 0xFF},
    {"HDD Read Ahead Cache            : %s\n", "hdd_read_ahead_cache", 3, 0, &kHddReadAhead, 0xFF},
    {"Volume Data Read Ahead          : %s\n", "volume_data_read_ahead", 17, 0, &kVolumeReadAhead, 0xFF},
    {"HDD Queue Depth                 : %s\n", "hdd_queue_depth", 18, 3, &kQueueDepth, 0xFF},
    {"HDD SMART Status Polling        : %s\n", "hdd_smart_status_polling", 10, 2, &kDisabledEnabled, 0xFF},
    {"Empty HDD Slot LED              : %s\n", "empty_hdd_slot_led", 8, 0, &kOnOff, 0xFF},
    {"CPU Fan Detection               : %s\n", "cpu_fan_detection", 9, 0, &kEnabledDisabled, 0xFF},
    {"SAS Mux Setting                 : %s\n", "sas_mux", 11, 3, &kSasMux, 0xFF},
    {"SES2 Support                    : %s\n", "ses2_support", 12, 3, &kEnabledDisabled, 0xFF},
    // Firmware keeps a flag of its own in bit 7.
    {"Max Command Length              : %s\n", "max_command_length", 19, 0, &kMaxCommandLength, 0x7F},
    {"Auto Activate Incomplete Raid   : %s\n", "auto_activate_incomplete_raid", 13, 0, &kDisabledEnabled, 0xFF},
    {"Disk Write Cache Mode           : %s\n", "disk_write_cache_mode", 14, 0, &kDiskWriteCache, 0xFF},
    {"Write Same For Initialization   : %s\n", "write_same_for_initialization", 20, 3, &kWriteSame, 0xFF},
    {"Hot Plugged Disk For Rebuilding : %s\n", "hot_plugged_disk_for_rebuilding", 21, 3, &kHotPluggedRebuild,
     0xFF},
    {"Disk Capacity Truncation Mode   : %s\n", "disk_capacity_truncation_mode", 15, 0, &kTruncation, 0xFF},
    {"Smart Option For HDD            : %s \n", "smart_option_for_hdd", 22, 3, &kSmartOption, 0xFF},
    {"Smart Polling Interval          : %s\n", "smart_polling_interval", 23, 3, &kSmartInterval, 0xFF},
};

}  // namespace

View DescribeSystemConfig(const SystemConfigDisplay& d) {
    // The configuration record is read as plain bytes, so the byte offsets in kConfigLines must
    // match its layout.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&d.config);
    View v;
    v.Text("The System Configuration\n").Text(kRule79);
    View& s = v.Group("system_configuration");
    for (const ConfigLine& l : kConfigLines) {
        // An entry with interface 3 is shown only when the display's interface type is 3; an entry
        // with 0 is shown for every interface.
        if (l.interface && l.interface != d.interfaceType) continue;
        if (l.byte < 0) {
            // The maximum SATA mode comes from the display rather than from the byte array, and it
            // is never skipped for 0xFF.
            SettingLine(s, l.format, l.key, *l.texts, d.maxSataMode);
            continue;
        }
        const uint8_t b = bytes[l.byte];
        if (b == 0xFF) continue;   // the layout lacks the field, or it could not be read
        // The 0xFF test runs on the unmasked byte, so masking cannot turn an unread field into a
        // valid value. With mask 0x7F, a byte of 0x83 is looked up as 3.
        SettingLine(s, l.format, l.key, *l.texts, b & l.mask);
    }
    v.Text(kRule79);
    return v;
}

View DescribeAdvancedFeatures(const _SYS_ADVANCED_FEATURES_INFO& a) {
    View v;
    v.Text("The Advanced Feature Information\n").Text(kRule48);
    View& s = v.Group("advanced_features");
    SettingLine(s, "TLER Setting                 : %s\n", "tler", kTler, a.tler);
    SettingLine(s, "Timeout Setting              : %s\n", "timeout", kTimeout, a.timeout);
    SettingLine(s, "Retry Count Setting          : %s\n", "retry_count", kRetryCount, a.retryCount);
    SettingLine(s, "Buffer Threshold             : %s\n", "buffer_threshold", kBufferThreshold, a.bufferThreshold);
    SettingLine(s, "Amount Of Read Ahead         : %s\n", "read_ahead", kReadAhead, a.readAhead);
    SettingLine(s, "Number Of AV Streams         : %s\n", "av_streams", kAvStreams, a.avStreams);
    SettingLine(s, "Optimize AV Recoding         : %s\n", "optimize_av_recording", kOptimizeAvRecording,
                a.optimizeAvRecording);
    SettingLine(s, "PHY Status                   : %s\n", "phy_status", kPhyStatus, a.bootPhyStatus);
    // The two margins are printed as plain percentages, not through a text table, so they have no
    // separate text and value.
    s.Line("Read Performance Margin      : %d%%\n", {F("read_performance_margin_percent", a.readMargin)});
    s.Line("Write Performance Margin     : %d%%\n", {F("write_performance_margin_percent", a.writeMargin)});
    SettingLine(s, "Read And Discard Parity Data : %s\n", "read_and_discard_parity_data", kDisabledEnabled,
                a.readDiscardParity);
    SettingLine(s, "Hitachi SATA HDD Speed       : %s\n", "hitachi_sata_hdd_speed", kSataSpeed, a.sataSpeedHitachi);
    SettingLine(s, "WDC SATA HDD Speed           : %s\n", "wdc_sata_hdd_speed", kSataSpeed, a.sataSpeedWdc);
    SettingLine(s, "Seagate SATA HDD Speed       : %s\n", "seagate_sata_hdd_speed", kSataSpeed, a.sataSpeedSeagate);
    // This value goes only into the JSON form; no text line shows it.
    v.Json({J("optimize_av_edition", a.optimizeAvEdition)});
    v.Text(kRule48);
    return v;
}

View DescribeHddPower(const _SYS_CONFIG_INFO& c) {
    View v;
    v.Text("The HDD Power Management Information\n").Text(kRule53);
    View& s = v.Group("hdd_power_management");
    const struct {
        const char* format;
        const char* key;
        uint8_t value;
        const SettingTexts* texts;
    } lines[] = {
        {"Stagger Power On Control      : %s\n", "stagger_power_on_seconds", c.staggerPowerOn, &kStaggerPowerOn},
        {"Time To Hdd Low Power Idle    : %s\n", "time_to_low_power_idle", c.lowPowerIdle, &kLowPowerIdle},
        {"Time To Hdd Low RPM Mode      : %s\n", "time_to_low_rpm_mode", c.lowRpm, &kLowRpm},
        {"Time To Spin Down Idle HDD    : %s\n", "time_to_spin_down_minutes", c.spinDown, &kSpinDown},
    };
    // Each power line is skipped when its byte is 0xFF, while the other lines are still shown.
    for (const auto& l : lines)
        if (l.value != 0xFF) SettingLine(s, l.format, l.key, *l.texts, l.value);
    v.Text(kRule53);
    return v;
}

View DescribeRtcTime(const _RTC_INFO& rtc) {
    // DecodeRtc supplies the fields, and the PM or AM suffix is printed only when the clock runs
    // in twelve-hour mode.
    const RtcTime t = DecodeRtc(rtc);
    char text[64];
    if (t.twelveHour)
        std::snprintf(text, sizeof text, "RTC Time : %4d/%02d/%02d %02d:%02d:%02d(%s)", t.year, t.month, t.day, t.hour,
                      t.minute, t.second, t.pm ? "PM" : "AM");
    else
        std::snprintf(text, sizeof text, "RTC Time : %4d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
    View v;
    v.Note(NoteKind::Message, text);
    View& g = v.Group("rtc_time");
    g.Json({J("year", t.year), J("month", t.month), J("day", t.day), J("hour", t.hour), J("minute", t.minute),
            J("second", t.second), J("twelve_hour", Value::Bool(t.twelveHour))});
    // The meridiem key appears only for a twelve-hour clock, so a 24-hour reading has no such key.
    if (t.twelveHour) g.Json({J("meridiem", t.pm ? "PM" : "AM")});
    return v;
}

View DescribePowerButton(uint8_t state) {
    View v;
    // The message and the JSON text come from the same lookup, so the two cannot disagree.
    v.Note(NoteKind::Message, "Power Button State = " + kPowerButton.Of(state));
    View& g = v.Group("power_button");
    g.Json({J("text", kPowerButton.Of(state)), J("value", state)});
    return v;
}

}  // namespace zv
