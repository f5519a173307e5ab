// SIGINT, SIGTERM and SIGHUP, the system's requests that a program end, as
// the native port holds them: a handler that only counts (lock-free
// atomics) and writes a byte to a wake pipe, installed while at least one
// hold lives.
#pragma once

#include <signal.h>

namespace Tsumiki::Platform::Posix {

constexpr int kEndSignalCount = 3;
// SIGINT, SIGTERM, SIGHUP for slots 0, 1, 2.
int EndSignalNumber(int slot);
sigset_t EndSignalSet();

// The first hold installs the handler for each of the three signals that is
// not ignored at that moment; the last release puts back what was there.
// Acquire returns a mark for ReleaseSignalHoldDelivering.
unsigned AcquireSignalHold();
// The requests recorded during the hold stay with the program.
void ReleaseSignalHold();
// When this is the last hold and an end request was recorded since `mark`,
// the request then ends the process as it would have without the hold.
void ReleaseSignalHoldDelivering(unsigned mark);

// How many of each signal were caught, by who sent it: the kernel, which
// sends a terminal's Ctrl-C and hang-up to the whole foreground process
// group, or a process (kill), which may have meant this process alone.
struct CaughtSignals {
  unsigned fromKernel[kEndSignalCount] = {};
  unsigned fromProcess[kEndSignalCount] = {};
};
CaughtSignals CaughtSoFar();

// Readable after each caught signal (-1 before the first hold). Whoever
// waits on it drains it and then looks at the counts and flags again.
int SignalWakeDescriptor();
void DrainSignalWake();

// While at least one route is open, SIGINT and SIGTERM are counted as
// questions for the terminal instead of end requests; SIGHUP (the terminal
// is gone) always requests the end.
void OpenQuestionRoute();
void CloseQuestionRoute();
// The questions counted since the last call.
unsigned TakeQuestions();

// A question that cannot be asked stands as an end request.
void RecordEndRequest();
bool EndRequested();

// For a child between fork and exec: the dispositions from before the
// first hold. Async-signal-safe.
void RestoreSignalsInChild();

}  // namespace Tsumiki::Platform::Posix
