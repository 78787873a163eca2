/*
 * Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT for as long as a SignalHold lives, and keeps the mask
 * the thread had before in a byte buffer so the destructor can restore it. Pending and TakePending
 * look at the pending set but skip signals whose disposition is ignore. TakePending removes one
 * signal without waiting.
 */
#include "util/signal_hold.h"

#include <signal.h>

#include <cstring>
#include <initializer_list>
#include <ctime>

namespace zv {

namespace {

// oldMask_ is a raw 128-byte buffer, so the memcpy into it needs sigset_t to be no larger.
static_assert(sizeof(sigset_t) <= 128, "the saved mask must fit");

sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    return set;
}

}  // namespace

SignalHold::SignalHold() {
    const sigset_t set = TerminationSignals();
    sigset_t old;
    sigemptyset(&old);
    // If sigprocmask fails, held_ stays false, so the destructor restores nothing and TakePending
    // always returns 0.
    if (sigprocmask(SIG_BLOCK, &set, &old) == 0) {
        held_ = true;
        std::memcpy(oldMask_, &old, sizeof old);
    }
}

SignalHold::~SignalHold() {
    if (!held_) return;
    sigset_t old;
    std::memcpy(&old, oldMask_, sizeof old);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

namespace {

// A blocked signal stays pending even where the process ignores it (the
// interactive shell ignores SIGINT); such a signal asks for nothing, and
// ending the hold discards it.
bool Ignored(int sig) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0) return false;
    // sa_handler is compared only when SA_SIGINFO is clear, because the handler is otherwise
    // stored in sa_sigaction.
    return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

bool PendingAndHeeded(const sigset_t& pending, int sig) {
    return sigismember(&pending, sig) == 1 && !Ignored(sig);
}

}  // namespace

bool SignalHold::Pending() const {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) return false;
    return PendingAndHeeded(pending, SIGINT) || PendingAndHeeded(pending, SIGTERM) ||
           PendingAndHeeded(pending, SIGHUP) || PendingAndHeeded(pending, SIGQUIT);
}

int SignalHold::TakePending() {
    if (!held_ || !Pending()) return 0;
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (!Ignored(sig)) sigaddset(&set, sig);
    // A zero timeout makes sigtimedwait poll. If nothing in the set is pending it returns -1,
    // which maps to 0 below.
    const timespec now = {0, 0};
    const int sig = sigtimedwait(&set, nullptr, &now);
    if (sig <= 0) return 0;
    // Only the first signal taken is recorded; later ones are returned but not stored.
    if (taken_ == 0) taken_ = sig;
    return sig;
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: return "signal";
    }
}

}  // namespace zv
