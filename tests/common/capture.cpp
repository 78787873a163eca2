/*
 * Redirects what the tool prints into temporary files so tests can read it back, and pulls the raw
 * bytes out of hexadecimal dumps. CaptureOutput swaps the tool's current output stream for a
 * temporary file and restores the previous one on destruction. CaptureStdout points file
 * descriptor 1 itself at a temporary file, which also catches writes that bypass the output
 * stream. Both return an empty string when the temporary file could not be created.
 */
#include "capture.h"

#include <cctype>
#include <unistd.h>

#include "console/output.h"

namespace zvtest {

namespace {
// Flushes first so buffered writes count. The length is the current position, which is the end
// because the file is only appended to. After reading, it seeks back to the end so later output is
// appended rather than overwriting what was read.
std::string ReadAll(FILE* f) {
    fflush(f);
    std::string s;
    long end = ftell(f);
    if (end <= 0) return s;
    s.resize(static_cast<size_t>(end));
    rewind(f);
    size_t n = fread(&s[0], 1, s.size(), f);
    s.resize(n);
    fseek(f, 0, SEEK_END);
    return s;
}
}  // namespace

CaptureOutput::CaptureOutput() : m_file(tmpfile()), m_previous(zv::g_Fm) { zv::SetOutput(m_file); }

CaptureOutput::~CaptureOutput() {
    zv::SetOutput(m_previous);
    if (m_file) fclose(m_file);
}

std::string CaptureOutput::Text() { return m_file ? ReadAll(m_file) : std::string(); }

CaptureStdout::CaptureStdout() : m_saved(-1), m_file(tmpfile()) {
    // Flushing before the switch keeps stdout's earlier buffered text from landing in the capture.
    fflush(stdout);
    if (m_file) {
        // The saved descriptor is what the destructor puts back on 1; it stays -1 when no file
        // exists, so nothing is restored.
        m_saved = dup(1);
        dup2(fileno(m_file), 1);
    }
}

CaptureStdout::~CaptureStdout() {
    fflush(stdout);
    if (m_saved >= 0) {
        dup2(m_saved, 1);
        close(m_saved);
    }
    if (m_file) fclose(m_file);
}

std::string CaptureStdout::Text() {
    fflush(stdout);
    if (!m_file) return std::string();
    std::string s;
    long end = lseek(fileno(m_file), 0, SEEK_END);
    if (end <= 0) return s;
    s.resize(static_cast<size_t>(end));
    // pread at offset 0 leaves the shared file position at the end, where the redirected writes
    // continue.
    ssize_t n = pread(fileno(m_file), &s[0], s.size(), 0);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

}  // namespace zvtest

namespace zvtest {

std::string DumpedBytes(const std::string& text) {
    std::string bytes;
    size_t at = 0;
    while ((at = text.find(" | ", at)) != std::string::npos) {
        at += 3;
        // After each " | " it takes up to 16 two-digit hex pairs, each of which must be followed
        // by a space. "0040 | 5E 01 " yields 0x5E, 0x01; a pair without a trailing space ends that
        // line.
        for (int i = 0; i < 16 && at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) &&
                        std::isxdigit(static_cast<unsigned char>(text[at + 1])) && text[at + 2] == ' ';
             ++i, at += 3)
            bytes += static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16));
    }
    return bytes;
}

}  // namespace zvtest
