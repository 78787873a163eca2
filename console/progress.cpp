/*
 * Draws a single progress line on standard error through a replaceable Terminal, which SetTerminal
 * can swap and which falls back to a process-wide default. ProgressLine decides once, at
 * construction, whether standard error is a terminal. It redraws with a carriage return on each
 * accepted update and ends the line with a newline in Finish or in the destructor.
 */
#include "console/progress.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zv {

bool Terminal::IsTerminal(int fd) { return ::isatty(fd) == 1; }

void Terminal::Write(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        // Interrupted writes are retried, and partial writes continue from where they stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;   // a progress line is not worth failing for
        text += n;
        length -= static_cast<size_t>(n);
    }
}

Terminal& DefaultTerminal() {
    static Terminal t;
    return t;
}

namespace {
Terminal* g_terminal = nullptr;
}  // namespace

void SetTerminal(Terminal* terminal) { g_terminal = terminal; }
Terminal& CurrentTerminal() { return g_terminal ? *g_terminal : DefaultTerminal(); }

ProgressLine::ProgressLine(const char* what)
    : m_what(what ? what : ""), m_terminal(CurrentTerminal().IsTerminal(STDERR_FILENO)) {}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Update(uint32_t done, uint32_t total) {
    if (!m_terminal || total == 0) return;
    if (done > total) done = total;
    // Computed in 64 bits so that done * 100 cannot overflow: 1234 of 32768 gives 123400 / 32768 =
    // 3.
    const int percent = static_cast<int>(static_cast<uint64_t>(done) * 100 / total);
    if (m_drawn && percent == m_lastPercent && done != total) return;
    if (m_drawn && done == m_lastDone) return;
    char line[96];
    const int n = std::snprintf(line, sizeof line, "\r%s %u/%u (%d%%)", m_what, done, total, percent);
    if (n <= 0) return;
    CurrentTerminal().Write(STDERR_FILENO, line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n)
                                                                                    : sizeof line - 1);
    m_drawn = true;
    m_lastPercent = percent;
    m_lastDone = done;
}

void ProgressLine::Finish() {
    if (!m_drawn) return;
    CurrentTerminal().Write(STDERR_FILENO, "\n", 1);
    m_drawn = false;
    m_lastPercent = -1;
    m_lastDone = 0;
}

}  // namespace zv
