// The file commands of the sys set: updatefw sends a firmware image file to
// the controller, savebin stores its setup data in a configuration file,
// restorebin writes the settings of such a file back (on the fibre-channel
// platforms through the fibre restore, which also takes a layout-2 file on
// a layout-3 controller). A fault here bricks a controller or loses a saved
// configuration, so every file is checked whole before anything is sent or
// written, and a file is never left half-written.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "commands/download_progress.h"
#include "commands/files_args.h"
#include "commands/raid_display.h"
#include "commands/views_files.h"
#include "console/document.h"
#include "kivlib/config_file.h"
#include "util/file_image.h"
#include "util/signal_hold.h"
#include "util/wipe.h"

namespace zv {

namespace {

// Firmware whose version number is not above this cannot take a file.
constexpr uint32_t kLastVersionWithoutUpdate = 143;
// Configuration files larger than this are refused before they are read
// (the largest layout's file is 98368 bytes).
constexpr uint64_t kConfigFileReadLimit = 16u << 20;

const char kPleaseRestart[] = "Please Restart Controller To Take Effect";

// The one path key of a file command; false after its refusal line.
bool ReadPath(int count, char** words, const ArgSpec (&table)[1], std::string* path) {
    ArgReader args(count, words, table);
    if (args.Read("path") != ArgState::Ok) return false;
    *path = args.Text("path");
    return true;
}

// Which way a restore that failed left the controller.
void ReportRestoreFailure(const SetupRestoreReport& r) {
    switch (r.outcome) {
        case SetupRestoreOutcome::NothingWritten:
            ErrMsg("The Current Settings Could Not Be Read, Nothing Was Restored.");
            break;
        case SetupRestoreOutcome::RolledBack:
            ErrMsg("Restore Failed At Setup Field %u, The Previous Settings Were Written Back.", r.failedField);
            break;
        case SetupRestoreOutcome::LeftMixed: {
            ErrMsg("Restore Failed At Setup Field %u, The Settings Are Left Mixed.", r.failedField);
            std::string fields;
            for (uint32_t f : r.notPutBack) fields += (fields.empty() ? "" : ", ") + std::to_string(f);
            ErrMsg("Setup Fields Not Put Back: %s.", fields.c_str());
            break;
        }
        case SetupRestoreOutcome::Done:
            break;
    }
}

}  // namespace

int CKivlibCLI::Exe_Sys_Updatefw_Cmd(int count, char** words) {
    if (FirmwareVersionNumber(CachedSysInfo().firmwareVersion) <= kLastVersionWithoutUpdate) {
        ErrMsg("The Current Version Of Firmware Do Not Support This Function.");
        ErrMsg("Please Update Firmware Using Web-Based Manager");
        return 1;
    }
    FirmwareDownloadInfo info;
    if (!ReadPath(count, words, kFilePathArgs, &info.path)) return 1;
    // The image is in memory, whole, before the first block goes out.
    std::vector<uint8_t> image;
    uint32_t rc = ReadFirmwareImage(info.path.c_str(), &image, Files());
    if (rc == KIV_OK) {
        info.imageBytes = image.size();
        Msg("Updating...Please Wait, It May Take Few Minutes");
        // Ctrl-C or another termination signal ends the download between
        // two blocks; the firmware installs only a whole image, so the one
        // it holds stays in place. A signal that comes after the last block
        // acts once the outcome is printed.
        SignalHold hold;
        DownloadProgressScope progress(*this);
        progress.StopOnSignal(&hold);
        rc = KivUpdateFirmware(image.data(), static_cast<uint32_t>(image.size()));
        progress.Finish();
        info.blocks = progress.Total();
        info.blocksSent = progress.Sent();
        if (rc == KIV_OK) Msg("%s", kPleaseRestart);
        const int sig = progress.Interrupted();
        if (sig) ErrMsg("Download Stopped By %s, The Firmware Was Not Installed.", SignalName(sig));
        Emit(DescribeFirmwareDownload(info));
        const int result = Result(rc);
        // Ctrl-C ends the command; the other signals end the process as
        // they would have, now that the download is stopped and said so.
        if (sig && sig != SIGINT) {
            std::fflush(nullptr);
            raise(sig);   // pending until the hold ends
        }
        return result;
    }
    return Result(rc);
}

int CKivlibCLI::Exe_Sys_SaveRomCfg_CFG_Cmd(int count, char** words) {
    ConfigFileInfo info;
    if (!ReadPath(count, words, kFilePathArgs, &info.path)) return 1;
    const char* path = info.path.c_str();
    // An existing file is never overwritten.
    if (PathExists(path, Files())) {
        ErrMsg("File Already Exists.");
        return Result(KIV_ERR_FAILURE);
    }
    uint8_t identify[kConfigIdentifyBlock] = {0};
    uint32_t rc = KivGetIdentifyString(identify);
    if (rc != KIV_OK) return Result(rc);
    info.layout = DetermineTableNumber();
    if (info.layout < 0) return Result(KIV_ERR_FAILURE);
    const uint32_t size = ConfigFileSize(info.layout);
    std::unique_ptr<uint8_t[]> file(new (std::nothrow) uint8_t[size]());
    if (!file) return Result(KIV_ERR_ALLOC);

    Msg("Saving...Please Wait, It May Take Few Minutes");
    rc = KivGetSetupPage(file.get(), size, nullptr);
    // A read that failed leaves no file behind: its pages would pass for a
    // saved configuration. Page 0 may have arrived, with the password that
    // only a sealed file has zeroed: the buffer is wiped.
    if (rc != KIV_OK) {
        WipeBytes(file.get(), size);
        return Result(rc);
    }
    SealConfigFile(file.get(), size, info.layout, identify);
    switch (WriteNewFile(path, file.get(), size, Files())) {
        case FileWrite::Ok:
            info.fileBytes = size;
            Emit(DescribeConfigSave(info));
            break;
        case FileWrite::Exists:
            ErrMsg("File Already Exists.");
            rc = KIV_ERR_FAILURE;
            break;
        case FileWrite::Failed:
            ErrMsg("Failed To Create File.");
            rc = KIV_ERR_FAILURE;
            break;
    }
    return Result(rc);
}

int CKivlibCLI::Exe_Sys_RestoreRomCfg_CFG_Cmd(int count, char** words) {
    const uint8_t platform = CachedSysInfo().platformCode;
    if (platform == 8 || platform == 9) return Exe_Sys_DoFibreModelRestoreRomCfg_CFG_Cmd(count, words);
    return RestoreConfigFile(count, words, false);
}

int CKivlibCLI::Exe_Sys_DoFibreModelRestoreRomCfg_CFG_Cmd(int count, char** words) {
    return RestoreConfigFile(count, words, true);
}

int CKivlibCLI::RestoreConfigFile(int count, char** words, bool fibre) {
    ConfigFileInfo info;
    if (!ReadPath(count, words, kRestorePathArgs, &info.path)) return 1;
    std::vector<uint8_t> file;
    switch (ReadWholeFile(info.path.c_str(), &file, kConfigFileReadLimit, Files())) {
        case ImageRead::Ok: break;
        case ImageRead::TooLarge: return Result(KIV_ERR_PARAM);
        default: return Result(KIV_ERR_OPEN_FILE);
    }
    info.fileBytes = file.size();

    // The file must come from a controller of this model.
    uint8_t controller[kConfigIdentifyBlock] = {0};
    uint32_t rc = KivGetIdentifyString(controller);
    if (rc != KIV_OK) return Result(rc);
    if (file.size() < kConfigIdentifyBlock) return Result(KIV_ERR_PARAM);   // no identify block at all
    uint8_t saved[kConfigIdentifyBlock];
    std::memcpy(saved, file.data() + file.size() - kConfigIdentifyBlock, sizeof saved);
    if (!SameControllerModel(controller, saved)) {
        ErrMsg("The Controller Model Must Be The Same To Restore");
        return Result(KIV_ERR_FAILURE);
    }
    info.layout = DetermineTableNumber();
    if (info.layout < 0) return Result(KIV_ERR_UNSUPPORTED);
    // Only a file of this layout's size holds the fields where this layout
    // keeps them.
    if (!ConfigFileFits(file.size(), info.layout, fibre)) return Result(KIV_ERR_PARAM);

    const uint8_t* data = file.data();
    size_t dataBytes = file.size() - kConfigIdentifyBlock;
    std::unique_ptr<uint8_t[]> image;
    if (fibre) {
        image.reset(new (std::nothrow) uint8_t[kFibreRestoreImage]());
        if (!image) return Result(KIV_ERR_ALLOC);
        if (!BuildFibreRestoreImage(file.data(), file.size(), info.layout, image.get()))
            return Result(KIV_ERR_PARAM);
        info.converted = file.size() == kConfigFileSmall && info.layout == 3;
        data = image.get();
        dataBytes = kFibreRestoreImage;
    }
    Msg("Restoring...Please Wait, It May Take Few Minutes");
    // The outcome is printed whole before a termination signal acts.
    SignalHold hold;
    SetupRestoreReport report;
    rc = KivRestoreSetupFields(data, dataBytes, info.layout, &report);
    if (rc == KIV_OK) Msg("%s", kPleaseRestart);
    else ReportRestoreFailure(report);
    Emit(DescribeConfigRestore(info));
    return Result(rc);
}

}  // namespace zv
