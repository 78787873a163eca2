// Runs the shipped binaries as child processes (through qemu-i386 on the
// i386 build) and captures what they print.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvtest {

struct ProcResult {
    int status = -1;        // exit status (0..255), or -1 when it did not exit normally
    int signal = 0;         // the signal that ended it, 0 when it exited
    std::string out;        // standard output
    std::string err;        // standard error
};

// Runs `program` with `args`; `input` is written to its standard input,
// which is then closed. Gives up (kills it) after `timeoutMs`.
ProcResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input = "", int timeoutMs = 20000);

// A program of the host (a shell, dpkg-deb), never through the emulator.
// `program` is a path.
ProcResult RunHostProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "", int timeoutMs = 20000);

// The tool of this build (zodiviz-x86_64 or zodiviz-i386).
ProcResult RunTool(const std::vector<std::string>& args, const std::string& input = "",
                   int timeoutMs = 20000);

// A program of this build (through the emulator on the i386 build) started
// in the background, for a test that signals it while it works: Signal()
// sends one, Finish() reads what it prints until it ends (killing it after
// `timeoutMs`). The destructor kills and reaps one still running.
class Background {
public:
    Background(const std::string& program, const std::vector<std::string>& args);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool started() const { return m_pid > 0; }
    void Signal(int sig);
    ProcResult Finish(int timeoutMs = 20000);

private:
    int m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

// The arguments that send one command line (words split at blanks) to the
// controller at 127.0.0.1:port.
std::vector<std::string> ToolArgs(const std::string& port, const std::string& line);

// A fresh temporary folder, removed with its files when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);
// The names in a folder ("." and ".." left out), in the order the folder
// lists them; none when it cannot be read.
std::vector<std::string> FilesIn(const std::string& dir);
void WriteFile(const std::string& path, const std::string& content);

// n bytes that look random, the same for the same seed (file contents:
// firmware images, configuration blocks).
std::string SeededBytes(size_t n, uint32_t seed);

// The text without the banner's screen-clearing escape sequences.
std::string StripEscapes(const std::string& s);

}  // namespace zvtest
