/*
 * Turns help tables into views and emits them. Each line of a help page becomes one row of a list
 * named "help". The main help page is a fixed header, one padded row per command, an "exit" row, a
 * closing rule and two notes.
 */
#include "console/help.h"

#include "console/document.h"
#include "console/view.h"

namespace zv {

namespace {

void AddLines(ViewList& lines, const HelpPage& page) {
    for (size_t i = 0; i < page.count; ++i) lines.Row().Line("%s\n", {F("line", page.lines[i])});
}

const char kRule58[] = "==========================================================\n";

}  // namespace

int ShowHelp(const HelpPage& page) { return ShowHelp({page}); }

int ShowHelp(std::initializer_list<HelpPage> pieces) { return ShowHelp(pieces.begin(), pieces.size()); }

int ShowHelp(const HelpPage* pieces, size_t count) {
    View v;
    ViewList& lines = v.List("help");
    // All pieces go into the same list, so several pieces make one continuous page and a single
    // JSON array.
    for (size_t i = 0; i < count; ++i) AddLines(lines, pieces[i]);
    Emit(v);
    return 0;
}

View DescribeMainHelpPage(const HelpLine* lines, size_t count) {
    View v;
    v.Text("\n").Text("CMD     Description\n").Text(kRule58);
    ViewList& rows = v.List("commands");
    // %-8s pads the word to 8 columns, so "disk" with "Show disks." prints as "disk    Show
    // disks.".
    for (size_t i = 0; i < count; ++i)
        rows.Row().Line("%-8s%s\n", {F("command", lines[i].word), F("description", lines[i].description)});
    rows.Row().Line("%s\t%s\n", {F("command", "exit"), F("description", "Exit CLI.")});
    v.Text(kRule58);
    v.Line("%s\n", {F("command_format", "Command Format: <CMD> [Sub-Command] [Parameters].")});
    v.Line("%s\n", {F("note", "Note: Use <CMD> -h or -help to get details.")});
    return v;
}

void PrintMainHelpPage(const HelpLine* lines, size_t count) { Emit(DescribeMainHelpPage(lines, count)); }

}  // namespace zv
