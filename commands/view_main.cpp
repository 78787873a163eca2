// Views of the shell's displays: the banner and controller list of main,
// and the set help pages.
#include "commands/views.h"
#include "console/document.h"
#include "console/help.h"

namespace zv {

namespace {

const char kRule50[] = "==================================================\n";
// Unlike kRule50, this rule has no newline, since it is one entry in the help line arrays.
const char kRule58[] = "==========================================================";

// The set page of the RAID controller command set. The SAS adapter's page
// is its first eight lines, with the parameters of the fourth line cut to
// curctrl, and the closing rule.
const char* const kSetHelpRaid[] = {
    "",
    "Sub-Command & Parameters Of [ set ]",
    "Sub-Command Description",
    kRule58,
    "None.       Parameter: <curctrl=xx | password=xxxx>",
    "",
    "            Fn: Set the controller# of currently using.",
    "            Ex: Set the controller 1 to use.",
    "            Command: set curctrl=1 [Enter]",
    "",
    "            Fn: Set the password if password required.",
    "            Ex: Set the password \"4862\".",
    "            Command: set password=4862 [Enter]",
    "",
    "savecfg     Parameter: <path=<xxx>>.",
    "            Fn: Save All Controller Information Into Disk.",
    "            Ex: Save Information Into Folder \"/cfg\".",
    "            Command: set savecfg path=/cfg [Enter]",
    "            Note: Just Specify A Path Without File Name.",
    "                  CLI Will Automatically Specify The File",
    "                  Name, Named 'Controller<xx>.txt Where",
    "                  <xx> Is The Controller#.",
    kRule58,
};
const char* const kSetHelpSas[] = {
    "",
    "Sub-Command & Parameters Of [ set ]",
    "Sub-Command Description",
    kRule58,
    "None.       Parameter: <curctrl=xx>",
    "",
    "            Fn: Set the controller# of currently using.",
    "            Ex: Set the controller 1 to use.",
    "            Command: set curctrl=1 [Enter]",
    kRule58,
};

}  // namespace

// libraryVersion is the only input; everything else is fixed text. The T part puts the program
// name and version into the text once, while JSON gets them as separate program and
// program_version fields.
View DescribeBanner(int libraryVersion) {
    View v;
    View& b = v.Group("banner");
    b.Line("%s\n", {F("notice", "zodiviz: management of storage controllers, by the zodiviz developers.")});
    b.Line("%s, Kivlib: %d, Date: %s( %s )\n\n",
           {T("Movra CLI, Version: 1.14.2"), J("program", "Movra CLI"), J("program_version", "1.14.2"),
            F("kivlib_version", libraryVersion), F("date", "May 28 2014"), F("platform", "Linux")});
    return v;
}

View DescribeNoController() {
    View v;
    // The empty controllers list is still added, so JSON shows an empty list beside the text
    // "None." and the note.
    v.List("controllers");
    v.Text("None.\n");
    v.Note(NoteKind::Plain, "Error: Please check the (kivmsr & sg) drivers are installed properly.");
    return v;
}

View DescribeControllerList(const ControllerListDisplay& d) {
    View v;
    v.Text(" S  #   Name       Type             Interface\n").Text(kRule50);
    ViewList& rows = v.List("controllers");
    // The current controller shows "[*]" in the text and true in JSON. A name read from firmware
    // is marked as firmware text.
    for (const ControllerRow& c : d.controllers)
        rows.Row().Line("%-4s%-4d%-11s%-17s%s\n",
                        {F("current", Value::Bool(c.current), c.current ? "[*]" : "[ ]"), F("number", c.number),
                         F("name", c.nameFromFirmware ? Value::Firmware(c.name) : Value(c.name)), F("type", c.type),
                         F("interface", c.interface)});
    // When stoppedBy is nonzero, the result is reported and the closing rule is left out.
    if (d.stoppedBy != 0) {
        v.Result(d.stoppedBy);
        return v;
    }
    v.Text(kRule50);
    return v;
}

// Picks the page by adapter kind and returns whatever ShowHelp returns.
int ShowSetHelp(bool sasAdapter) { return sasAdapter ? ShowHelp(kSetHelpSas) : ShowHelp(kSetHelpRaid); }

}  // namespace zv
