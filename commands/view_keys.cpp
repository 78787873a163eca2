// Views of the encryption-key commands: JSON fields only.
#include "commands/views_keys.h"

namespace zv {

namespace {

// Shared by the written-file and download views. Only a written file gets the 0600 mode. Only
// download rows add volume_found and key_state, which is null when the state is not known.
View& KeyFile(View& v, const char* key, const KeyFileShown& d, bool download) {
    View& g = v.Group(key);
    g.Json({J("path", d.path), J("file_bytes", d.fileBytes)});
    if (!download) g.Json({J("mode", "0600")});
    ViewList& list = g.List("entries");
    for (const KeyEntryShown& e : d.entries) {
        View& row = list.Row();
        // Names and serials are firmware text; kind and key length are plain values.
        row.Json({J("volume_name", Value::Firmware(e.name)), J("volume_serial", Value::Firmware(e.serial)),
                  J("key_kind", e.kind), J("key_length_bytes", e.keyLength)});
        if (!download) continue;
        row.Json({J("volume_found", Value::Bool(e.matched)),
                  J("key_state", e.stateKnown ? Value(VolumeKeyStateName(e.state)) : Value::Null())});
    }
    return g;
}

}  // namespace

View DescribeKeyFileWritten(const KeyFileShown& d) {
    View v;
    KeyFile(v, "key_file", d, false);
    return v;
}

View DescribeKeyDownload(const KeyFileShown& d) {
    View v;
    KeyFile(v, "key_download", d, true);
    return v;
}

}  // namespace zv
