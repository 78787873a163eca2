// Views of the file commands: JSON fields only (the text form of these
// commands is their message and result lines).
#include "commands/views_files.h"

namespace zv {

View DescribeFirmwareDownload(const FirmwareDownloadInfo& d) {
    View v;
    v.Group("firmware_download")
        .Json({J("path", d.path), J("image_bytes", d.imageBytes), J("blocks", d.blocks),
               J("blocks_sent", d.blocksSent)});
    return v;
}

namespace {
View& ConfigFile(View& v, const char* key, const ConfigFileInfo& d) {
    View& g = v.Group(key);
    g.Json({J("path", d.path), J("file_bytes", d.fileBytes)});
    g.Json({J("setup_layout", d.layout >= 0 ? Value(d.layout) : Value::Null())});
    return g;
}
}  // namespace

View DescribeConfigSave(const ConfigFileInfo& d) {
    View v;
    ConfigFile(v, "configuration_file", d).Json({J("mode", "0600")});
    return v;
}

View DescribeConfigRestore(const ConfigFileInfo& d) {
    View v;
    ConfigFile(v, "configuration_file", d).Json({J("converted_from_layout_2", Value::Bool(d.converted))});
    return v;
}

}  // namespace zv
