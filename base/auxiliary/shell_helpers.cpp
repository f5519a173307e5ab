/*
 * Wraps platform shell, file and process calls for the installer: special folders, folder creation
 * and removal, free disk space, program launching and the local time. CreateDirectoryTree climbs
 * to the root by recursion and builds each level on the way back down. RunProgramAs asks for
 * elevation on newer systems by version code.
 */
#include "base/auxiliary/shell_helpers.h"

#include <ctime>

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/version_code.h"
#include "base/file/find_file.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

// Version codes from this one up ask for elevation.
constexpr int kElevatingVersion = 11;

}  // namespace

std::string GetSpecialFolderPath(int csidl) { return Platform::GetShellFolderPath(csidl); }

bool CreateOneDirectory(const std::string& path) {
  if (path.empty()) return false;
  // A folder that already exists counts as made, so a tree whose upper levels are present still
  // succeeds.
  return Platform::CreateDirectory(path) || Platform::GetLastError() == Platform::kErrorAlreadyExists;
}

bool CreateDirectoryTree(const std::string& path) {
  // The parent of "C:" is "C:": the climb ends there.
  const std::string parent = GetParentDirectory(path);
  // The parents' results are ignored; only whether the last folder exists decides the return.
  if (parent != path) CreateDirectoryTree(parent);
  return CreateOneDirectory(path);
}

bool RemoveEmptyDirectory(const std::string& path) { return Platform::RemoveDirectory(FullPath(path)); }

std::uint64_t GetDiskFreeBytes(const std::string& path) {
  if (path.size() >= Platform::kMaxPath) return 0;  // would not fit: never cut to another path
  std::uint64_t freeBytes = 0;
  return Platform::GetDiskFreeSpace(path, freeBytes) ? freeBytes : 0;
}

bool RunProgramAs(const std::string& file, bool wait, const std::string& folder, const std::string& parameters) {
  // Both programs' tables reach 11 on the same systems.
  const bool elevate = GetOSVersionCode(VersionTable::kInstaller) >= kElevatingVersion;
  return Platform::ShellExecuteProgram(elevate ? "runas" : "", file, parameters, folder, wait);
}

bool RunCommandLine(const std::string& line, bool wait, const std::string& folder) {
  if (line.empty()) return false;
  std::string command = line;
  // An unquoted line that names an existing file is quoted whole, so a path with spaces is not
  // split into program and arguments; a line with arguments matches no file and stays as it is.
  if (line[0] != '"' && File::CFindFile().Exists(line)) command = "\"" + line + "\"";
  Platform::Handle process = Platform::StartProcess(command, folder);
  if (!process) return false;
  if (wait) {
    std::uint32_t exitCode = 0;
    Platform::WaitProcess(process, exitCode);
  }
  Platform::CloseProcess(process);
  // True once the process started, whatever its exit code.
  return true;
}

bool ShellOpen(Platform::Handle owner, const std::string& file, const std::string& verb) {
  // Only a result above 32 counts as opened.
  return Platform::ShellOpenDocument(owner, verb, file) > 32;
}

bool GetLocalDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  std::tm local = {};
  if (!Platform::GetLocalTimeNow(local)) return false;
  // std::tm counts years from 1900 and months from zero; both are shifted to calendar numbers.
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
  return true;
}

}  // namespace Tsumiki::Base::Auxiliary
