#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/command_line.h"
#include "platform/posix/end_signals.h"
#include "platform/posix/error.h"
#include "platform/posix/host_path.h"

extern char** environ;

namespace Tsumiki::Platform {

using namespace Posix;

std::string GetModuleFileName() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      FailWithErrno();
      return std::string();
    }
    if (static_cast<size_t>(length) < buffer.size())
      return ToWindowsPath(std::string(buffer.data(), length)).value_or(std::string());
    buffer.resize(buffer.size() * 2);
  }
}

std::string GetCurrentDirectory() {
  std::optional<std::string> current = AbsoluteWindowsPathUtf8(".");
  if (!current) return std::string();
  std::string windows = *current;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return Utf8ToCp932(windows).value_or(std::string());
}

bool SetCurrentDirectory(const std::string& path) {
  std::optional<std::string> host = ToHostPath(path);
  if (!host) return false;
  if (chdir(host->c_str()) != 0) return FailWithErrno();
  return true;
}

bool GetFullPathName(const std::string& name, std::string& full) {
  if (name.empty()) return FailWith(kErrorInvalidName);
  std::optional<std::string> absolute = AbsoluteWindowsPathUtf8(name);
  if (!absolute) return false;
  for (char& c : *absolute)
    if (c == '/') c = '\\';
  std::optional<std::string> converted = Utf8ToCp932(*absolute);
  if (!converted) return FailWith(kErrorInvalidName);
  full = *converted;
  return true;
}

namespace {

// A started child. From before the fork until the child has been waited
// for, this process holds the end signals, so that it never ends while a
// child it is to wait for runs on.
struct Process {
  pid_t pid = 0;
  bool ended = false;
  std::uint32_t exitCode = 0;
  bool holding = true;
  unsigned holdMark = 0;
  CaughtSignals passedOn;  // the signals already dealt with
};

bool IsFile(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The program that a command line names: its first token, quoted or not.
std::string ProgramToken(const std::string& line) {
  if (!line.empty() && line[0] == '"') {
    size_t end = line.find('"', 1);
    return line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  return line.substr(0, line.find(' '));
}

// The host file of a program name; "X.exe" resolves to "X" when only that exists.
std::optional<std::string> ResolveProgram(const std::string& program) {
  std::optional<std::string> host = ToHostPath(program);
  if (!host) return std::nullopt;
  if (IsFile(*host)) return host;
  const std::string exe = ".exe";
  if (host->size() > exe.size() && strcasecmp(host->c_str() + host->size() - exe.size(), exe.c_str()) == 0) {
    std::string bare = host->substr(0, host->size() - exe.size());
    if (IsFile(bare)) return bare;
  }
  FailWith(kErrorFileNotFound);
  return std::nullopt;
}

}  // namespace

Handle StartProcess(const std::string& commandLine, const std::string& folder) {
  std::optional<std::string> program = ResolveProgram(ProgramToken(commandLine));
  if (!program) return nullptr;
  std::optional<std::string> hostFolder;
  if (!folder.empty()) {
    hostFolder = ToHostPath(folder);
    struct stat info;
    if (!hostFolder || stat(hostFolder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      FailWith(kErrorDirectory);
      return nullptr;
    }
  }

  // Everything the child needs is built before the fork.
  std::vector<std::string> arguments = SplitForHost(commandLine);
  for (std::string& argument : arguments) argument = Cp932ToUtf8(argument).value_or(argument);
  if (arguments.empty()) arguments.push_back(*program);
  arguments[0] = *program;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> settings = {std::string(kCommandLineVariable) + "=" + commandLine,
                                       std::string(kCommandLineParentVariable) + "=" + std::to_string(getpid())};
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "TSUMIKI_COMMAND_LINE", 20) != 0) envp.push_back(*entry);
  }
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);

  // A close-on-exec pipe tells the parent whether exec failed.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    FailWithErrno();
    return nullptr;
  }
  Process* started = new Process;
  started->holdMark = AcquireSignalHold();
  started->passedOn = CaughtSoFar();
  // Blocked over the fork, so the child never runs this process's handler:
  // it gets the old dispositions back before a waiting signal reaches it.
  const sigset_t endSignals = EndSignalSet();
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, &endSignals, &mask);
  pid_t pid = fork();
  if (pid == 0) {
    RestoreSignalsInChild();
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    close(report[0]);
    if (!hostFolder || chdir(hostFolder->c_str()) == 0) execve(program->c_str(), argv.data(), envp.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    CloseProcess(started);
    errno = forkError;
    FailWithErrno();
    return nullptr;
  }
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == sizeof error) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    CloseProcess(started);
    errno = error;
    FailWithErrno();
    return nullptr;
  }
  started->pid = pid;
  return started;
}

namespace {

// Passes on the end signals caught since the last look that the child has
// not had: those a process sent (perhaps to this process alone). What the
// kernel sent reached the whole process group, the child too, unless the
// child left the group. The installer that copies, at the end of a chain
// of waiting processes, thus gets each request once.
void PassOnEndSignals(Process& child, bool childInOurGroup) {
  const CaughtSignals now = CaughtSoFar();
  for (int slot = 0; slot < kEndSignalCount; ++slot) {
    const bool sent = now.fromProcess[slot] != child.passedOn.fromProcess[slot];
    const bool fromKernel = now.fromKernel[slot] != child.passedOn.fromKernel[slot];
    if (sent || (fromKernel && !childInOurGroup)) kill(child.pid, EndSignalNumber(slot));
  }
  child.passedOn = now;
}

// A descriptor that becomes readable when the child ends, or -1 where the
// kernel has none; the wait then looks again every 100 ms.
int ChildEndDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Waits for the child to end, passing end signals on meanwhile.
bool WaitPassingOn(Process& child, int& status) {
  const bool childInOurGroup = getpgid(child.pid) == getpgrp();
  const int ended = ChildEndDescriptor(child.pid);
  bool reaped = false;
  for (;;) {
    DrainSignalWake();
    const pid_t got = waitpid(child.pid, &status, WNOHANG);
    if (got == child.pid) {
      reaped = true;
      break;
    }
    if (got < 0 && errno != EINTR) break;
    PassOnEndSignals(child, childInOurGroup);
    pollfd watched[2] = {{ended, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
    poll(watched, 2, ended >= 0 ? -1 : 100);
  }
  const int waitError = errno;
  if (ended >= 0) close(ended);
  errno = waitError;
  return reaped;
}

}  // namespace

bool WaitProcess(Handle process, std::uint32_t& exitCode) {
  if (!process) return FailWith(kErrorInvalidHandle);
  Process& child = *static_cast<Process*>(process);
  if (!child.ended) {
    int status = 0;
    if (!WaitPassingOn(child, status)) return FailWithErrno();
    // The requests that came during the wait are passed on, and the program
    // reads them with IsEndRequested.
    if (child.holding) ReleaseSignalHold();
    child.holding = false;
    // A child ended by a signal reads like one ended by Ctrl-C on Windows.
    child.exitCode = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status)) : 0xC000013Au;
    child.ended = true;
  }
  exitCode = child.exitCode;
  return true;
}

void CloseProcess(Handle process) {
  Process* child = static_cast<Process*>(process);
  if (!child) return;
  // Not waited for: a request that came meanwhile ends this process as it
  // would have without the hold.
  const bool holding = child->holding;
  const unsigned mark = child->holdMark;
  delete child;
  if (holding) ReleaseSignalHoldDelivering(mark);
}

void EndProcessAbruptly() {
  kill(getpid(), SIGKILL);
  _exit(137);
}

}  // namespace Tsumiki::Platform
