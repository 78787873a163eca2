/*
 * Starts child processes with their standard streams on pipes and collects what they print. Run
 * serves the blocking RunProgram, RunHostProgram and RunTool calls: it writes the input and drains
 * both outputs in one poll loop until they close or a deadline passes. Background forks a child
 * with no input, which a test signals before Finish drains and reaps it the same way. Both put
 * ZV_EMULATOR in front of the program when it is non-empty, and Run does so only for its emulated
 * caller. Alongside are small file helpers, a temporary folder removed by a shell command, a
 * seeded byte generator and the escape stripper for banner output.
 */
#include "proc.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zvtest {

namespace {

// If any pipe call fails, the default result comes back: status -1, signal 0 and no output.
ProcResult Run(bool emulate, const std::string& program, const std::vector<std::string>& args,
               const std::string& input, int timeoutMs) {
    ProcResult r;
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return r;
    std::vector<std::string> argvS;
    std::string emu = ZV_EMULATOR;
    if (emulate && !emu.empty()) argvS.push_back(emu);
    argvS.push_back(program);
    argvS.insert(argvS.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into argvS's strings, which must stay alive until execv, and it ends with the
    // null entry that execv requires.
    for (auto& s : argvS) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child closes every pipe end after duplicating them. The parent's reads then see end
        // of file once the child's copies are gone, and the stdin write end is held only by the
        // parent.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execv(argv[0], argv.data());
        // This is reached only when execv fails, for example on a wrong path; the parent then sees
        // exit status 127 and empty output.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // With SIGPIPE ignored, writing to a child that has closed its input fails with an error
    // instead of ending the test process. This disposition stays in force after Run returns.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // With no input, the write end is closed at once, so the child sees end of file on its first
    // read.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool outOpen = true, errOpen = true;
    char buf[4096];
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        if (outOpen) fds[n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[n++] = {err[0], POLLIN, 0};
        if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
        // The remaining time is recomputed on every pass, so timeoutMs bounds the whole run, not
        // each poll. Once it reaches zero the child is killed and the loop stops, even if output
        // is still open.
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        // A poll timeout or error, such as an interrupted call, just loops; the deadline check
        // above then ends the loop.
        if (poll(fds, static_cast<nfds_t>(n), left) <= 0) continue;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == in[1]) {
                // This writes as much as the pipe takes, and a partial write advances `written`.
                // An error (such as EPIPE once the child has closed its input) or a finished write
                // closes the end, which tells the child its input is over.
                ssize_t w = write(in[1], input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 || written >= input.size()) {
                    close(in[1]);
                    in[1] = -1;
                }
                continue;
            }
            ssize_t k = read(fds[i].fd, buf, sizeof buf);
            std::string& dst = fds[i].fd == out[0] ? r.out : r.err;
            if (k > 0) {
                dst.append(buf, static_cast<size_t>(k));
            } else {
                if (fds[i].fd == out[0]) outOpen = false;
                else errOpen = false;
            }
        }
    }
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    // The child is reaped even after SIGKILL. exit(3) gives status 3 and signal 0, while a kill at
    // the deadline gives status -1 and signal 9.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    return r;
}

}  // namespace

// On a pipe failure m_pid stays -1, so started() is false and Finish returns the default result.
Background::Background(const std::string& program, const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out)) return;
    if (pipe(err)) {
        close(out[0]);
        close(out[1]);
        return;
    }
    std::vector<std::string> argvS;
    const std::string emu = ZV_EMULATOR;
    if (!emu.empty()) argvS.push_back(emu);
    argvS.push_back(program);
    argvS.insert(argvS.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvS) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard input comes from /dev/null, so the child reads end of file instead of the
        // test's own input.
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The test's own signal mask and dispositions are not the child's.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    m_out = out[0];
    m_err = err[0];
    m_pid = pid;
}

// A child still running here is killed and reaped. After Finish, m_pid is -1, so nothing is sent.
Background::~Background() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
    if (m_err >= 0) close(m_err);
}

void Background::Signal(int sig) {
    if (m_pid > 0) kill(m_pid, sig);
}

ProcResult Background::Finish(int timeoutMs) {
    ProcResult r;
    // Finish works once: a second call, or a call after a failed start, returns status -1 with no
    // output.
    if (m_pid <= 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool outOpen = true, errOpen = true;
    char buf[4096];
    while (outOpen || errOpen) {
        pollfd fds[2];
        int n = 0;
        if (outOpen) fds[n++] = {m_out, POLLIN, 0};
        if (errOpen) fds[n++] = {m_err, POLLIN, 0};
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            kill(m_pid, SIGKILL);
            break;
        }
        if (poll(fds, static_cast<nfds_t>(n), left) <= 0) continue;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            const ssize_t k = read(fds[i].fd, buf, sizeof buf);
            std::string& dst = fds[i].fd == m_out ? r.out : r.err;
            if (k > 0) dst.append(buf, static_cast<size_t>(k));
            else if (fds[i].fd == m_out) outOpen = false;
            else errOpen = false;
        }
    }
    int st = 0;
    waitpid(m_pid, &st, 0);
    // m_pid is cleared so that the destructor and Signal no longer send anything to a pid that has
    // been reaped.
    m_pid = -1;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    return r;
}

ProcResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, int timeoutMs) {
    return Run(true, program, args, input, timeoutMs);
}

ProcResult RunHostProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, int timeoutMs) {
    return Run(false, program, args, input, timeoutMs);
}

ProcResult RunTool(const std::vector<std::string>& args, const std::string& input, int timeoutMs) {
    return RunProgram(ZV_TOOL_PATH, args, input, timeoutMs);
}

std::vector<std::string> ToolArgs(const std::string& port, const std::string& line) {
    std::vector<std::string> args = {"curctrl=127.0.0.1", "port=" + port};
    std::istringstream words(line);
    for (std::string w; words >> w;) args.push_back(w);
    return args;
}

// If mkdtemp fails, the path falls back to "/tmp" itself, which the destructor's prefix check then
// refuses to remove.
TempDir::TempDir() {
    char tmpl[] = "/tmp/zvtest.XXXXXX";
    char* p = mkdtemp(tmpl);
    m_path = p ? p : "/tmp";
}

TempDir::~TempDir() {
    // Only paths that start with "/tmp/zvtest." are removed, so the "/tmp" fallback survives. The
    // single quotes keep the shell from splitting the path, and the result of rm is ignored.
    if (m_path.rfind("/tmp/zvtest.", 0) != 0) return;
    std::string cmd = "rm -rf '" + m_path + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
}

// A missing or unreadable file yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// Failures are not reported; an existing file is truncated first.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
}

// Each byte comes from one linear congruential step and takes the state's top eight bits. With
// seed 0 the first state is 12345, so the first byte is 0.
std::string SeededBytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 24);
    }
    return s;
}

// Every occurrence of each sequence is removed; other escape sequences are kept.
std::string StripEscapes(const std::string& s) {
    std::string r = s;
    for (const char* esc : {"\033[2J", "\033[1;1H"}) {
        size_t p;
        while ((p = r.find(esc)) != std::string::npos) r.erase(p, std::strlen(esc));
    }
    return r;
}

}  // namespace zvtest
