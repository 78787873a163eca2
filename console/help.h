// Help pages as data: every page is a table of its lines, shown by one
// printer (the text form prints each line and a newline; the JSON form
// carries the lines under "help").
#pragma once
#include <cstddef>

namespace zv {

struct HelpPage {
    const char* const* lines;
    size_t count;
};

template <size_t N>
constexpr HelpPage MakeHelpPage(const char* const (&lines)[N]) {
    return HelpPage{lines, N};
}

// Shows a page; returns 0, the result of a help page.
int ShowHelp(const HelpPage& page);
template <size_t N>
int ShowHelp(const char* const (&lines)[N]) {
    return ShowHelp(MakeHelpPage(lines));
}

}  // namespace zv
