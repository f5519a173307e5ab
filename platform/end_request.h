// Requests of the system that the program end: on POSIX the signals SIGINT,
// SIGTERM and SIGHUP. A Windows GUI program has no console and gets no such
// request; there a hold does nothing and none is ever reported.
#pragma once

namespace Tsumiki::Platform {

// While a hold lives, a request no longer ends the process at once: it is
// recorded and the program answers it (IsEndRequested). Holds nest. A
// request that a signal's sender meant to be ignored (the signal was
// ignored when the first hold began, as under nohup) stays ignored. The
// native terminal UI turns SIGINT and SIGTERM into a press of "中止" while
// a modeless dialog can ask on the terminal (see the README).
class EndRequestHold {
 public:
  EndRequestHold();
  ~EndRequestHold();
  EndRequestHold(const EndRequestHold&) = delete;
  EndRequestHold& operator=(const EndRequestHold&) = delete;
};

// Whether the system has asked this program to end since it started; once
// true it stays true. A wait for a child process (WaitProcess) holds the
// requests too and passes those sent to this process alone on to the child.
bool IsEndRequested();

}  // namespace Tsumiki::Platform
