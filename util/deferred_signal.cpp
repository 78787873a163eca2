/*
 * Keeps at most one pending signal number in a sig_atomic_t, so a handler can record it with
 * DeferSignal while the program reads it with DeferredSignal. The first signal kept stays until
 * ClearDeferredSignal forgets it, or until ActOnDeferredSignal flushes stdio, unblocks the signal
 * and raises it again.
 */
#include "util/deferred_signal.h"

#include <signal.h>

#include <cstdio>

namespace zv {

namespace {
volatile sig_atomic_t g_deferred = 0;

bool Ignored(int sig) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0) return false;
    // With SA_SIGINFO the handler lives in sa_sigaction, so sa_handler is not compared; a failed
    // query counts as not ignored.
    return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}
}  // namespace

bool DeferSignal(int sig) {
    if (sig <= 0 || Ignored(sig)) return false;
    if (g_deferred == 0) g_deferred = sig;
    return g_deferred == sig;
}

int DeferredSignal() { return g_deferred; }

void ClearDeferredSignal() { g_deferred = 0; }

void ActOnDeferredSignal() {
    const int sig = g_deferred;
    if (sig == 0) return;
    g_deferred = 0;
    std::fflush(nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
}

}  // namespace zv
