// Help pages as data: every page is a table of its lines, shown by one
// printer (the text form prints each line and a newline; the JSON form
// carries the lines under "help").
#pragma once
#include <cstddef>
#include <initializer_list>

#include "console/view.h"

namespace zv {

struct HelpPage {
    const char* const* lines;
    size_t count;
};

template <size_t N>
constexpr HelpPage MakeHelpPage(const char* const (&lines)[N]) {
    return HelpPage{lines, N};
}

// Shows a page, or several pieces of one page in order; returns 0, the
// result of a help page.
int ShowHelp(const HelpPage& page);
int ShowHelp(std::initializer_list<HelpPage> pieces);
int ShowHelp(const HelpPage* pieces, size_t count);
template <size_t N>
int ShowHelp(const char* const (&lines)[N]) {
    return ShowHelp(MakeHelpPage(lines));
}

// The main help page of a command set: one line per command word, the word
// padded to 8 columns, then "exit" and the command format.
struct HelpLine {
    const char* word;
    const char* description;
};
View DescribeMainHelpPage(const HelpLine* lines, size_t count);
void PrintMainHelpPage(const HelpLine* lines, size_t count);
template <size_t N>
void PrintMainHelpPage(const HelpLine (&lines)[N]) {
    PrintMainHelpPage(lines, N);
}

}  // namespace zv
