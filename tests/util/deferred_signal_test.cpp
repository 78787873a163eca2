// A signal held during a flash and deferred to the end of the command: an
// ignored one is not kept (the interactive shell ignores Ctrl-C), the first
// one kept stays, and acting on it flushes what the command printed before
// the process ends as the signal ends it.
#include "util/deferred_signal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(DeferredSignal, IgnoredSignalIsNotKeptAndTheFirstKeptStays) {
    ClearDeferredSignal();
    void (*previous)(int) = signal(SIGINT, SIG_IGN);
    EXPECT_FALSE(DeferSignal(SIGINT));
    EXPECT_EQ(0, DeferredSignal());
    signal(SIGINT, previous);
    EXPECT_TRUE(DeferSignal(SIGTERM));
    EXPECT_FALSE(DeferSignal(SIGHUP));
    EXPECT_EQ(SIGTERM, DeferredSignal());
    ClearDeferredSignal();
    ActOnDeferredSignal();   // nothing kept: nothing happens
    EXPECT_EQ(0, DeferredSignal());
}

TEST(DeferredSignal, ActingFlushesTheOutputThenEndsAsTheSignal) {
    int out[2];
    ASSERT_EQ(0, pipe(out));
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(out[0]);
        FILE* f = fdopen(out[1], "w");
        if (!f) _exit(2);
        std::fputs("report", f);   // still in the stream's buffer
        ClearDeferredSignal();
        // Held, as during a flash: blocked when it is kept.
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigprocmask(SIG_BLOCK, &term, nullptr);
        if (!DeferSignal(SIGTERM)) _exit(3);
        ActOnDeferredSignal();
        _exit(4);
    }
    close(out[1]);
    std::string got;
    char buf[64];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_EQ("report", got);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace zv
