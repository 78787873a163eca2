// The views of the file commands (sys updatefw, savebin, restorebin). Their
// text form is their message and result lines, printed as the work goes;
// the views add what a JSON reader wants to know of the transfer and show
// nothing in the text form.
#pragma once
#include <cstdint>
#include <string>

#include "console/view.h"

namespace zv {

// sys updatefw: the image file and how far its download got.
struct FirmwareDownloadInfo {
    std::string path;
    uint64_t imageBytes = 0;
    uint32_t blocks = 0;
    uint32_t blocksSent = 0;
};
View DescribeFirmwareDownload(const FirmwareDownloadInfo& d);

// sys savebin and restorebin: the configuration file and the setup layout
// of the controller.
struct ConfigFileInfo {
    std::string path;
    uint64_t fileBytes = 0;
    int layout = -1;
    bool converted = false;   // restore: a layout-2 file taken by layout 3
};
View DescribeConfigSave(const ConfigFileInfo& d);
View DescribeConfigRestore(const ConfigFileInfo& d);

}  // namespace zv
