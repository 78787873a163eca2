#include "console/help.h"

#include "console/document.h"
#include "console/view.h"

namespace zv {

int ShowHelp(const HelpPage& page) {
    View v;
    ViewList& lines = v.List("help");
    for (size_t i = 0; i < page.count; ++i) {
        View& row = lines.Row();
        row.Line("%s\n", {F("line", page.lines[i])});
    }
    Emit(v);
    return 0;
}

}  // namespace zv
