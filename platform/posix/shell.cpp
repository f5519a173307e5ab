/*
 * Win32 shell calls on the native port: shell folder paths read from the current user's registry,
 * programs started by path, and documents handed to xdg-open found in $PATH. Windows paths become
 * host paths through ToHostPath before any stat or exec, and failures set the last error through
 * FailWith. ShellOpenDocument returns a code as ShellExecuteA does: kShellOpened on success,
 * otherwise one of the kShell error codes with the matching last error.
 */
#include "platform/shell.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/error.h"
#include "platform/posix/host_path.h"
#include "platform/process.h"
#include "platform/registry.h"

extern char** environ;

namespace Tsumiki::Platform {

using namespace Posix;

namespace {

constexpr std::uint32_t kErrorNoAssociation = 1155;  // ERROR_NO_ASSOCIATION

// ShellExecuteA's error results.
constexpr std::intptr_t kShellFileNotFound = 2;
constexpr std::intptr_t kShellPathNotFound = 3;
constexpr std::intptr_t kShellOutOfMemory = 8;
constexpr std::intptr_t kShellNoAssociation = 31;
constexpr std::intptr_t kShellOpened = 42;

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool IsRegularFile(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when a program name resolves to a file, "X.exe" also as "X".
bool ProgramExists(const std::string& windowsPath) {
  // For example, C:\app\tool.exe whose host file is missing still counts when a file named tool
  // exists beside it; the suffix test ignores case and needs a name longer than the suffix.
  std::optional<std::string> host = ToHostPath(windowsPath);
  if (!host) return false;
  if (IsRegularFile(*host)) return true;
  const std::string exe = ".exe";
  return host->size() > exe.size() && strcasecmp(host->c_str() + host->size() - exe.size(), exe.c_str()) == 0 &&
         IsRegularFile(host->substr(0, host->size() - exe.size()));
}

bool IsRelative(const std::string& path) {
  // A drive letter ("C:x") or a leading slash of either kind makes a path non-relative; anything
  // else, the empty path included, is relative.
  bool drive = path.size() >= 2 && path[1] == ':';
  bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
  return !drive && !rooted;
}

// The file of an executable found in $PATH, or empty.
std::string FindInSearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::string folders = path;
  std::size_t start = 0;
  // The loop runs once more than there are colons, so the last entry is tried; only absolute
  // entries are searched, so an empty or relative entry never means the current folder.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {
      std::string candidate = folder + "/" + name;
      if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// Starts a program detached from this process (its parent ends at once, so
// it never becomes a zombie of ours).
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return FailWithErrno();
  if (child == 0) {
    pid_t grandchild = fork();
    // The grandchild starts a new session and runs the program, while the middle child exits at
    // once, so it is the only one waited for; an exec failure exits 127, which nothing here sees.
    if (grandchild == 0) {
      setsid();
      execve(program.c_str(), argv.data(), environ);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // The wait is retried when a signal interrupts it; a failed second fork shows as status 1 and is
  // reported as out of memory.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return FailWith(kErrorNotEnoughMemory);
  return true;
}

}  // namespace

std::string GetShellFolderPath(int csidl) {
  const char* value = nullptr;
  switch (csidl) {
    case kCsidlDesktop:
    case kCsidlDesktopDirectory: value = "Desktop"; break;
    case kCsidlAppData: value = "AppData"; break;
    case kCsidlPrograms: value = "Programs"; break;
    default: FailWith(kErrorInvalidParameter); return std::string();
  }
  Handle key = OpenRegistryKey(RegistryRoot::kCurrentUser, kShellFolders, kKeyQueryValue);
  if (!key) return std::string();
  std::uint32_t type = 0, size = 0;
  std::string data;
  // The first query only learns the size; the second fills a buffer of that size, which is then
  // cut to the size actually returned.
  bool read = QueryRegistryValue(key, value, type, nullptr, size);
  if (read) {
    data.resize(size);
    read = QueryRegistryValue(key, value, type, data.data(), size);
    data.resize(size);
  }
  // Taken before the key is closed, so the close cannot replace the query's error.
  std::uint32_t error = GetLastError();
  CloseRegistryKey(key);
  if (!read) {
    FailWith(error);
    return std::string();
  }
  if (type != kRegSz && type != kRegExpandSz) {
    FailWith(kErrorInvalidData);
    return std::string();
  }
  // The value is cut at its first NUL; an empty result is still returned, with file-not-found as
  // the last error.
  std::size_t end = data.find('\0');
  if (end != std::string::npos) data.resize(end);
  if (data.empty()) FailWith(kErrorFileNotFound);
  return data;
}

bool ShellExecuteProgram(const std::string& verb, const std::string& file, const std::string& parameters,
                         const std::string& folder, bool wait) {
  // Only programs are started here; "runas" needs no elevation on this port.
  if (!verb.empty() && verb != "open" && verb != "runas") return FailWith(kErrorNoAssociation);
  if (file.empty()) return FailWith(kErrorFileNotFound);
  std::string program = file;
  if (!folder.empty()) {
    // The file is looked up in the working folder first, then named by its full path.
    std::string inFolder = folder + "\\" + file;
    // A relative file that exists in the working folder wins; otherwise the file as given is made
    // a full path.
    std::string chosen = IsRelative(file) && ProgramExists(inFolder) ? inFolder : file;
    if (!GetFullPathName(chosen, program)) return false;
  }
  if (!ProgramExists(program)) return FailWith(kErrorFileNotFound);
  // The program is quoted so a path with spaces stays one argument; with wait, the call blocks
  // until the process ends and drops its exit code.
  std::string line = "\"" + program + "\"";
  if (!parameters.empty()) line += " " + parameters;
  Handle process = StartProcess(line, folder);
  if (!process) return false;
  if (wait) {
    std::uint32_t exitCode = 0;
    WaitProcess(process, exitCode);
  }
  CloseProcess(process);
  return true;
}

std::intptr_t ShellOpenDocument(Handle /*owner*/, const std::string& verb, const std::string& file) {
  if (!verb.empty() && verb != "open" && verb != "edit") {
    FailWith(kErrorNoAssociation);
    return kShellNoAssociation;
  }
  std::string full;
  std::optional<std::string> host;
  if (file.empty() || !GetFullPathName(file, full) || !(host = ToHostPath(full))) {
    FailWith(kErrorFileNotFound);
    return kShellFileNotFound;
  }
  struct stat info;
  if (stat(host->c_str(), &info) != 0) {
    // ENOTDIR means a folder part of the path is not a folder, reported as path-not-found.
    bool folderMissing = errno == ENOTDIR;
    FailWith(folderMissing ? kErrorPathNotFound : kErrorFileNotFound);
    return folderMissing ? kShellPathNotFound : kShellFileNotFound;
  }
  std::string opener = FindInSearchPath("xdg-open");
  if (opener.empty()) {
    FailWith(kErrorNoAssociation);
    return kShellNoAssociation;
  }
  // xdg-open gets the host path, not the Windows one.
  if (!StartDetached(opener, {"xdg-open", *host})) return kShellOutOfMemory;
  return kShellOpened;
}

}  // namespace Tsumiki::Platform
