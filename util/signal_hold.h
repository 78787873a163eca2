// Keeps the termination signals (interrupt, terminate, hang-up, quit) from
// cutting a sequence of writes in two: while a SignalHold lives they are
// blocked and wait as pending. The holder asks TakePending() at the points
// where it may stop cleanly (between two blocks of a download, before a
// report replaces the previous one) and acts on what it finds; a signal it
// leaves pending acts as usual once the hold ends (the destructor restores
// the mask the process had).
#pragma once

namespace zv {

class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

    // Takes one pending termination signal off the process and returns its
    // number; 0 when none is pending. A signal taken does not act when the
    // hold ends: the caller has answered it.
    int TakePending();
    // The first signal TakePending() returned during this hold (0: none).
    int Taken() const { return taken_; }
    // Whether one is pending without taking it.
    bool Pending() const;

private:
    bool held_ = false;
    int taken_ = 0;
    unsigned char oldMask_[128];   // the caller's sigset_t, restored at the end
};

// Name of a termination signal for a message ("SIGINT"); "signal" for others.
const char* SignalName(int sig);

}  // namespace zv
