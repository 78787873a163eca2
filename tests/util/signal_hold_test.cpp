#include "util/signal_hold.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv {
namespace {

// Each case runs in a child: the signals sent are real and, when the hold
// lets one through, its default action ends the child.
int RunChild(void (*body)()) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(SignalHold, EachTerminationSignalWaitsAndIsTaken) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        static int s_sig;
        s_sig = sig;
        const int status = RunChild([] {
            SignalHold hold;
            if (hold.TakePending() != 0) _exit(10);
            kill(getpid(), s_sig);
            if (!hold.Pending()) _exit(11);
            if (hold.TakePending() != s_sig) _exit(12);
            if (hold.Pending() || hold.TakePending() != 0) _exit(13);
            if (hold.Taken() != s_sig) _exit(14);
        });
        ASSERT_TRUE(WIFEXITED(status)) << SignalName(sig) << " ended the child";
        EXPECT_EQ(WEXITSTATUS(status), 0) << SignalName(sig);
    }
}

TEST(SignalHold, ASignalLeftPendingActsWhenTheHoldEnds) {
    const int status = RunChild([] {
        {
            SignalHold hold;
            kill(getpid(), SIGTERM);
            usleep(1000);   // still alive: the signal waits
        }
        _exit(20);          // not reached: the end of the hold delivers it
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// The interactive shell ignores SIGINT: held, it waits as pending all the
// same, but asks for nothing and is gone when the hold ends.
TEST(SignalHold, AnIgnoredSignalAsksForNothing) {
    const int status = RunChild([] {
        signal(SIGINT, SIG_IGN);
        {
            SignalHold hold;
            kill(getpid(), SIGINT);
            if (hold.Pending() || hold.TakePending() != 0) _exit(40);
            kill(getpid(), SIGTERM);
            if (hold.TakePending() != SIGTERM) _exit(41);
        }
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGINT)) _exit(42);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SignalHold, OtherSignalsAreNotHeldAndTheOldMaskComesBack) {
    const int status = RunChild([] {
        sigset_t blockedUsr;
        sigemptyset(&blockedUsr);
        sigaddset(&blockedUsr, SIGUSR1);
        sigprocmask(SIG_BLOCK, &blockedUsr, nullptr);
        {
            SignalHold hold;
            sigset_t now;
            sigprocmask(SIG_BLOCK, nullptr, &now);
            if (!sigismember(&now, SIGINT) || !sigismember(&now, SIGUSR1)) _exit(30);
            if (sigismember(&now, SIGALRM)) _exit(31);
        }
        sigset_t after;
        sigprocmask(SIG_BLOCK, nullptr, &after);
        if (sigismember(&after, SIGINT) || !sigismember(&after, SIGUSR1)) _exit(32);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zv
