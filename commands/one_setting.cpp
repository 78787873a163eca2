// The one-setting handlers of sys, adsys and hddpwr: one row each, one body
// (commands/one_setting.h).
#include "commands/one_setting.h"

#include <strings.h>

#include "commands/cli_commands.h"
#include "commands/raid_display.h"

namespace zv {

namespace {

using C = CKivlibCLI;

// Each usage text is the count-0 refusal of the rows that point at it, and the quoted word names
// the command whose help page a person is sent to.
const char kSysUsage[] = "Invalid Parameter. Use \"sys -h\" For Details";
const char kAdsysUsage[] = "Invalid Parameter. Use \"adsys -h\" For Details";
const char kHddpwrUsage[] = "Invalid Parameter. Use \"hddpwr -h\" For Details";

// One row per OneSettingId. RunOneSetting calls writer on itself through the pointer with the byte
// read from p, and calls help with the handler's own count and words.
struct OneSettingRow {
    OneSettingId id;
    uint32_t (CKivlibALL::*writer)(uint8_t);
    const char* usage;                  // the count-0 refusal
    int (C::*help)(int, char**);        // the page for -h
    ArgTable args;                      // p and the values that fit the writer
};

// Every row shares this table, so p is taken only from 0 to 255, the range the cast to uint8_t in
// RunOneSetting keeps unchanged.
constexpr ArgTable kByte(kSettingByteArgs);
constexpr auto kSysHelp = &C::Display_Sys_CMD_Help;
constexpr auto kHddpwrHelp = &C::Display_HddPwr_CMD_Help;

// RunOneSetting finds a row as kOneSettings[id], with no search, so a row out of place would run
// another setting's writer. Only the low-power-idle and low-RPM rows show the hddpwr help page;
// every other row, hddpwr ones included, shows the sys page.
constexpr OneSettingRow kOneSettings[] = {
    {SET_DISK_CACHE, &CKivlib::KivSetDiskCache, kSysUsage, kSysHelp, kByte},
    {SET_HDD_READ_AHEAD, &CKivlib::KivSetHddReadAhead, kSysUsage, kSysHelp, kByte},
    {SET_TRUNCATION, &CKivlib::KivSetTruncateMode, kSysUsage, kSysHelp, kByte},
    {SET_SMART_POLL, &CKivlib::KivSetSMARTHddPoll, kSysUsage, kSysHelp, kByte},
    {SET_AUTO_ACTIVATE, &CKivlib::KivSetAutoActivate, kSysUsage, kSysHelp, kByte},
    {SET_EMPTY_SLOT_LED, &CKivlib::KivSetEmptyHddSlotLed, kSysUsage, kSysHelp, kByte},
    {SET_CPU_FAN, &CKivlib::KivSetCpuFanDetection, kSysUsage, kSysHelp, kByte},
    {SET_SATA_NCQ, &CKivlib::KivSetSataNCQ, kSysUsage, kSysHelp, kByte},
    {SET_VOL_READ_AHEAD, &CKivlib::KivSetVolumeDataReadAhead, kSysUsage, kSysHelp, kByte},
    {SET_HDD_QUEUE_DEPTH, &CKivlib::KivSetHddQueueDepth, kSysUsage, kSysHelp, kByte},
    {SET_SYNC_TIME, &CKivlib::KivSetTime, kSysUsage, kSysHelp, kByte},
    {SET_POWER_BUTTON, &CKivlibALL::KivSetNumberOfPower, kSysUsage, kSysHelp, kByte},
    {SET_SES2_SUPPORT, &CKivlib::KivSetSES2Support, kSysUsage, kSysHelp, kByte},
    {SET_MAX_CMD_LEN, &CKivlib::KivSetMaxCmdLen, kSysUsage, kSysHelp, kByte},
    {SET_WRITE_SAME, &CKivlib::KivSetWriteSameForInit, kSysUsage, kSysHelp, kByte},
    {SET_HOT_PLUG_REBUILD, &CKivlib::KivSetHotPluggedDiskForRebuilding, kSysUsage, kSysHelp, kByte},
    {SET_SMART_OPTION, &CKivlib::KivSetSMARTOptionForHdd, kSysUsage, kSysHelp, kByte},
    {SET_SMART_INTERVAL, &CKivlib::KivSetSMARTPollingInterval, kSysUsage, kSysHelp, kByte},
    {SET_TLER, &CKivlib::KivSetTLER, kAdsysUsage, kSysHelp, kByte},
    {SET_TIMEOUT, &CKivlib::KivSetTimeout, kAdsysUsage, kSysHelp, kByte},
    {SET_RETRY_COUNT, &CKivlib::KivSetRetryCount, kAdsysUsage, kSysHelp, kByte},
    {SET_BUFFER_THRESHOLD, &CKivlib::KivSetBufferThreshold, kAdsysUsage, kSysHelp, kByte},
    {SET_READ_AHEAD, &CKivlib::KivSetReadAhead, kAdsysUsage, kSysHelp, kByte},
    {SET_AV_STREAMS, &CKivlib::KivSetAVStream, kAdsysUsage, kSysHelp, kByte},
    {SET_OPT_AV_RECORDING, &CKivlib::KivSetOptimizeAVRecording, kAdsysUsage, kSysHelp, kByte},
    {SET_OPT_AV_EDITION, &CKivlib::KivSetOptimizeAVEdition, kAdsysUsage, kSysHelp, kByte},
    {SET_SAS_MUX, &CKivlib::KivSetSASMux, kAdsysUsage, kSysHelp, kByte},
    {SET_BOOT_PHY, &CKivlibALL::KivSetBootPhyStatus, kAdsysUsage, kSysHelp, kByte},
    {SET_READ_MARGIN, &CKivlib::KivSetReadPerformanceMargin, kAdsysUsage, kSysHelp, kByte},
    {SET_WRITE_MARGIN, &CKivlib::KivSetWritePerformanceMargin, kAdsysUsage, kSysHelp, kByte},
    {SET_READ_DISCARD, &CKivlib::KivSetReadAndDiscardParityData, kAdsysUsage, kSysHelp, kByte},
    {SET_STAGGER_POWER_ON, &CKivlib::KivSetStaggerPowerOn, kHddpwrUsage, kSysHelp, kByte},
    {SET_LOW_POWER_IDLE, &CKivlib::KivSetHddLowPowerIdleMode, kHddpwrUsage, kHddpwrHelp, kByte},
    {SET_LOW_RPM, &CKivlib::KivSetHddLowRPMMode, kHddpwrUsage, kHddpwrHelp, kByte},
    {SET_SPIN_DOWN, &CKivlib::KivSetHddSpinDownMode, kHddpwrUsage, kSysHelp, kByte},
};

// Fails when any row sits at an index other than its id, or when the row count differs from
// kOneSettingCount (35). Dropping one row, for example, leaves 34 rows and stops the build.
constexpr bool RowsInOrder() {
    for (size_t i = 0; i < sizeof kOneSettings / sizeof kOneSettings[0]; ++i)
        if (kOneSettings[i].id != i) return false;
    return sizeof kOneSettings / sizeof kOneSettings[0] == kOneSettingCount;
}
static_assert(RowsInOrder(), "one row per setting, in the order of OneSettingId");

}  // namespace

// A null word is never help, and case is ignored, so "-H" and "-HELP" match too.
bool IsHelpWord(const char* word) { return word && (strcasecmp(word, "-h") == 0 || strcasecmp(word, "-help") == 0); }

// id must be below kOneSettingCount, since it indexes the table directly; the steps below are
// tried in the order of the table in one_setting.h.
int CKivlibCLI::RunOneSetting(OneSettingId id, int count, char** words) {
    const OneSettingRow& row = kOneSettings[id];
    // No word at all, or a negative count, gets the row's own usage line, never the generic
    // refusal.
    if (count <= 0) return Fail(row.usage);
    // Help counts only as the sole word, so "-h p=1" falls through to "Invalid Parameter.".
    if (count == 1 && IsHelpWord(words[0])) return (this->*row.help)(count, words);
    if (count == 1) {
        ArgReader args(count, words, row.args);
        switch (args.Read("p")) {
            // A value accepted here lies in 0 to 255, so the cast loses nothing. The writer's code
            // is printed and returned by Result.
            case ArgState::Ok: return Result((this->*row.writer)(static_cast<uint8_t>(args.Int("p"))));
            // ArgReader has already printed the table's refusal, for example for p=300, so only
            // the result is returned here.
            case ArgState::Bad: return 1;   // its refusal is printed
            case ArgState::Absent: break;
        }
    }
    // Reached with two or more words, or with one word that holds no p.
    return Fail("Invalid Parameter.");
}

}  // namespace zv
