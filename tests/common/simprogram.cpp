/*
 * Launches the simulator program with port 0 and a ready file, then waits for that file to name
 * the port it chose. Tool aims the tool at that port, and destruction terminates the simulator and
 * reaps it.
 */
#include "simprogram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace zvtest {

SimProgram::SimProgram(const TempDir& dir, const std::string& name, const std::string& scenario) {
    const std::string file = dir.file(name + ".scn");
    WriteFile(file, scenario);
    Start(file, dir.file(name + ".port"));
}

// The one-argument form keeps its ready file in own_, which is built before the constructor body
// runs.
SimProgram::SimProgram(const std::string& scenarioFile) { Start(scenarioFile, own_.file("sim.port")); }

void SimProgram::Start(const std::string& scenarioFile, const std::string& readyFile) {
    std::vector<std::string> argv;
    const std::string emulator = ZV_EMULATOR;
    if (!emulator.empty()) argv.push_back(emulator);
    for (const char* a : {ZV_SIM_PATH, "--port", "0", "--ready-file"}) argv.push_back(a);
    argv.push_back(readyFile);
    argv.push_back(scenarioFile);
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard output is sent to /dev/null, while standard error stays the test's.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    started_ = posix_spawn(&pid_, cargv[0], &fa, nullptr, cargv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    // The port file appears once the simulator listens.
    for (int i = 0; started_ && i < 1000 && port_.empty(); ++i) {
        // The file is polled up to 1000 times, 10 ms apart, so about ten seconds pass before Ok()
        // stays false with an empty port. Trailing newlines and spaces are trimmed from the port.
        port_ = ReadFile(readyFile);
        while (!port_.empty() && (port_.back() == '\n' || port_.back() == ' ')) port_.pop_back();
        if (port_.empty()) usleep(10000);
    }
}

SimProgram::~SimProgram() {
    if (!started_) return;
    ::kill(pid_, SIGTERM);
    int st = 0;
    ::waitpid(pid_, &st, 0);
}

ProcResult SimProgram::Tool(const std::string& line) const {
    return RunTool(ToolArgs(port_, line));
}

}  // namespace zvtest
