// A termination signal that came while a sequence of writes held it
// (SignalHold) and whose answer waits until the command has said how the
// writes ended: the shell acts on it once the command's output is out, so
// an interrupted flash is finished and reported before the process ends.
#pragma once

namespace zv {

// Keeps `sig` to be acted on after the command (the first one kept stays).
// A signal the process ignores (the interactive shell ignores SIGINT) is
// not kept. Returns whether `sig` is the one kept now.
bool DeferSignal(int sig);

// The signal kept (0: none).
int DeferredSignal();

// Forgets the signal kept without acting on it.
void ClearDeferredSignal();

// Flushes every output stream, then raises the signal kept (forgetting it)
// with the process's disposition for it: by default it ends the process as
// that signal does (a shell shows 128 + its number). Nothing kept: nothing
// happens.
void ActOnDeferredSignal();

}  // namespace zv
