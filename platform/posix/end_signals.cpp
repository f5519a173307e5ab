#include "platform/posix/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace Tsumiki::Platform::Posix {

namespace {

constexpr int kSignals[kEndSignalCount] = {SIGINT, SIGTERM, SIGHUP};

// Everything the handler touches is a lock-free atomic.
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);
std::atomic<unsigned> fromKernel[kEndSignalCount];
std::atomic<unsigned> fromProcess[kEndSignalCount];
std::atomic<int> questionRoutes{0};
std::atomic<unsigned> questions{0};
std::atomic<bool> endRequested{false};
// Raised with each end request, so a hold can tell whether one came during it.
std::atomic<unsigned> endRequests{0};
std::atomic<int> lastSignal{0};
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};

// Hold bookkeeping, never touched by the handler.
std::mutex holdLock;
int holds = 0;
bool installed[kEndSignalCount] = {};
struct sigaction previous[kEndSignalCount];

int SlotOf(int number) {
  for (int slot = 0; slot < kEndSignalCount; ++slot)
    if (kSignals[slot] == number) return slot;
  return -1;
}

void OnEndSignal(int number, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const int slot = SlotOf(number);
  if (slot >= 0) {
    const bool byKernel = info && info->si_code == SI_KERNEL;
    (byKernel ? fromKernel : fromProcess)[slot].fetch_add(1);
    lastSignal.store(number);
    if (number != SIGHUP && questionRoutes.load() > 0) {
      questions.fetch_add(1);
    } else {
      endRequested.store(true);
      endRequests.fetch_add(1);
    }
  }
  const int wake = wakeWrite.load();
  if (wake >= 0) {
    const char byte = 0;
    // A full pipe already wakes its reader.
    ssize_t ignored = write(wake, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void MakeWakePipe() {
  if (wakeRead.load() >= 0) return;
  int ends[2];
  // Without a pipe the waits still see the counts, only later.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead.store(ends[0]);
  wakeWrite.store(ends[1]);
}

// Puts back the dispositions from before the first hold.
void Uninstall() {
  for (int slot = 0; slot < kEndSignalCount; ++slot) {
    if (installed[slot]) sigaction(kSignals[slot], &previous[slot], nullptr);
    installed[slot] = false;
  }
}

}  // namespace

int EndSignalNumber(int slot) { return kSignals[slot]; }

sigset_t EndSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : kSignals) sigaddset(&set, number);
  return set;
}

unsigned AcquireSignalHold() {
  std::lock_guard<std::mutex> lock(holdLock);
  if (holds++ == 0) {
    MakeWakePipe();
    for (int slot = 0; slot < kEndSignalCount; ++slot) {
      sigaction(kSignals[slot], nullptr, &previous[slot]);
      // A signal ignored on purpose (nohup, a background job) stays ignored.
      if (!(previous[slot].sa_flags & SA_SIGINFO) && previous[slot].sa_handler == SIG_IGN) continue;
      struct sigaction action = {};
      action.sa_sigaction = OnEndSignal;
      sigemptyset(&action.sa_mask);
      // Restarted calls keep the copy's file operations and the terminal's
      // reads undisturbed; the waits poll the wake pipe instead.
      action.sa_flags = SA_SIGINFO | SA_RESTART;
      installed[slot] = sigaction(kSignals[slot], &action, nullptr) == 0;
    }
  }
  return endRequests.load();
}

void ReleaseSignalHold() {
  std::lock_guard<std::mutex> lock(holdLock);
  if (holds > 0 && --holds == 0) Uninstall();
}

void ReleaseSignalHoldDelivering(unsigned mark) {
  int deliver = 0;
  {
    std::lock_guard<std::mutex> lock(holdLock);
    if (holds > 0 && --holds == 0) {
      Uninstall();
      if (endRequests.load() != mark) deliver = lastSignal.load();
    }
  }
  if (deliver) raise(deliver);
}

CaughtSignals CaughtSoFar() {
  CaughtSignals caught;
  for (int slot = 0; slot < kEndSignalCount; ++slot) {
    caught.fromKernel[slot] = fromKernel[slot].load();
    caught.fromProcess[slot] = fromProcess[slot].load();
  }
  return caught;
}

int SignalWakeDescriptor() { return wakeRead.load(); }

void DrainSignalWake() {
  const int wake = wakeRead.load();
  if (wake < 0) return;
  char bytes[64];
  while (read(wake, bytes, sizeof bytes) > 0) {
  }
}

void OpenQuestionRoute() { questionRoutes.fetch_add(1); }

void CloseQuestionRoute() { questionRoutes.fetch_sub(1); }

unsigned TakeQuestions() { return questions.exchange(0); }

void RecordEndRequest() {
  endRequested.store(true);
  endRequests.fetch_add(1);
}

bool EndRequested() { return endRequested.load(); }

void RestoreSignalsInChild() {
  for (int slot = 0; slot < kEndSignalCount; ++slot)
    if (installed[slot]) sigaction(kSignals[slot], &previous[slot], nullptr);
}

}  // namespace Tsumiki::Platform::Posix
