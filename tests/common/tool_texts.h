// Lines the tool prints that many tests expect word for word: the result
// line after a command, an error line, the rules under headings, and the
// line a setting shows on its display.
#pragma once
#include <string>

namespace zvtest {

constexpr char kOk[] = "GuiErrMsg<0x00>: Success.\n";
constexpr char kFailure[] = "GuiErrMsg<0x01>: Failure.\n";
constexpr char kWrong[] = "GuiErrMsg<0x06>: The Wrong Parameter(s).\n";
constexpr char kNoDevice[] = "GuiErrMsg<0x12>: No Such Device.\n";
constexpr char kUnsupported[] = "GuiErrMsg<0x48>: Unsupported Command.\n";

// The error line the tool prints for `text`.
inline std::string Err(const std::string& text) { return "ErrMsg: " + text + "\n"; }

// Whether `out` holds `line` as a whole line (after the first).
inline bool HasLine(const std::string& out, const std::string& line) {
    return out.find("\n" + line + "\n") != std::string::npos;
}

// A setting command, the display that shows it, and a whole line of that
// display once the setting is made.
struct SettingShown {
    const char* set;
    const char* show;
    const char* line;
};

// A rule of n "=" characters and a newline.
inline std::string Rule(int n) { return std::string(static_cast<size_t>(n), '=') + "\n"; }

}  // namespace zvtest
