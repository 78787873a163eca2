// Progress of a long operation, for a person watching: one line on standard
// error, redrawn in place, and only while standard error is a terminal.
// Standard output never sees it, so scripts read the same text whether a
// terminal is attached or not.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zv {

// The seam to the terminal (tests hand a stand-in).
class Terminal {
public:
    virtual ~Terminal() = default;
    virtual bool IsTerminal(int fd);
    virtual void Write(int fd, const char* text, size_t length);
};

Terminal& DefaultTerminal();
// The terminal progress lines go to (null: the process's own).
void SetTerminal(Terminal* terminal);
Terminal& CurrentTerminal();

// "Sending Block 1234/32768 (3%)": drawn when the percentage moves on (and
// for the first and the last step), ended with a newline once the work is
// over. Draws nothing when standard error is not a terminal.
class ProgressLine {
public:
    explicit ProgressLine(const char* what);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(uint32_t done, uint32_t total);
    // Ends the line (a newline after the last drawing); later updates start
    // a new one.
    void Finish();

private:
    const char* m_what;
    bool m_terminal;
    bool m_drawn = false;
    int m_lastPercent = -1;
    uint32_t m_lastDone = 0;
};

}  // namespace zv
