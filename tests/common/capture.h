// Captures what the tool prints in-process: the current output stream is
// pointed at a temporary file, and standard output (which the hexadecimal
// dumps write to directly) can be redirected too.
#pragma once
#include <cstdio>
#include <string>

namespace zvtest {

class CaptureOutput {
public:
    CaptureOutput();
    ~CaptureOutput();
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    // Everything written to the current output stream so far.
    std::string Text();

private:
    FILE* m_file;
    FILE* m_previous;
};

class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;
    std::string Text();

private:
    int m_saved;
    FILE* m_file;
};

// The bytes of every hexadecimal dump in a text ("0040 | 5E 01 ...").
std::string DumpedBytes(const std::string& text);

}  // namespace zvtest
