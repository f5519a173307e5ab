/*
 * Builds a scratch folder tree beside the test runner and gives the tests file helpers over the
 * platform seam. A TempTree creates a uniquely named folder under the runner's folder in its
 * constructor and removes it, with everything below it, in its destructor; each member refuses to
 * act while root_ is empty. Paths are joined with backslashes and split with Shift-JIS lead bytes
 * skipped, so a 5C second byte never separates. CurrentFolder switches the current directory and
 * puts the previous one back when destroyed.
 */
#include "tests/unit/temp_tree.h"

#include <atomic>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/file.h"
#include "platform/find.h"
#include "platform/process.h"
#include "platform/types.h"
#include "tests/unit/file_checks.h"

namespace Tsumiki::Testing {

namespace {

// True for a Shift-JIS lead byte (81–9F or E0–FC), whose following byte belongs to the same
// character.
bool IsLead(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Index of the last backslash that separates (never a double-byte second byte).
std::size_t LastSeparator(const std::string& path) {
  std::size_t found = std::string::npos;
  // Steps two bytes past a lead byte, so in "\x83\x5C\\a" only index 2 counts; a lead byte at the
  // very end steps past the size and ends the loop.
  for (std::size_t i = 0; i < path.size(); i += IsLead(path[i]) ? 2 : 1)
    if (path[i] == '\\') found = i;
  return found;
}

std::string RunnerFolder() {
  std::string runner = Platform::GetModuleFileName();
  std::size_t separator = LastSeparator(runner);
  // With no backslash in the module path, the tree goes under the current directory instead.
  return separator == std::string::npos ? Platform::GetCurrentDirectory() : runner.substr(0, separator);
}

std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  // The random salt keeps names from separate runs apart; the counter keeps trees within one run
  // apart.
  static const unsigned salt = std::random_device{}();
  return "tsumiki-tmp-" + std::to_string(salt) + "-" + std::to_string(counter++);
}

// The host's name of a path in the tree. The seam cannot give a copy the
// execute permission, so the runner is copied by the standard library, which
// needs host names: the tree lies under the runner, on Z: (the host root) in
// the native build.
std::filesystem::path HostName(const std::string& windowsPath) {
  if (Platform::kIsWin32) return std::filesystem::path(windowsPath);
  // A path off Z: has no host name here; the empty result makes CopyRunner fail.
  if (windowsPath.compare(0, 3, "Z:\\") != 0) return std::filesystem::path();
  std::string host = windowsPath.substr(2);
  for (char& c : host)
    if (c == '\\') c = '/';
  return std::filesystem::path(host);
}

// Removes a folder with everything below it; true when it is gone.
bool RemoveFolder(const std::string& folder) {
  Platform::FindData data;
  Platform::Handle search = Platform::FindFirstFile(folder + "\\*", data);
  // A failed search skips the loop, but the RemoveDirectory below is still tried.
  for (bool found = search != nullptr; found; found = Platform::FindNextFile(search, data)) {
    if (data.name == "." || data.name == "..") continue;
    const std::string path = folder + "\\" + data.name;
    if (data.attributes & Platform::kAttributeDirectory) {
      // The result is not checked: if anything stays below, the RemoveDirectory of this folder
      // fails instead.
      RemoveFolder(path);
    } else {
      // Read-only and hidden files must be plain again before they can go everywhere.
      Platform::SetFileAttributes(path, Platform::kAttributeNormal);
      Platform::DeleteFile(path);
    }
  }
  if (search) Platform::FindClose(search);
  // A folder that is already gone also counts as removed.
  return Platform::RemoveDirectory(folder) || !IsFolder(folder);
}

}  // namespace

TempTree::TempTree() {
  const std::string parent = RunnerFolder();
  // Only a name clash earns another try, up to 100; any other error returns with root_ left empty.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = parent + "\\" + UniqueName();
    if (Platform::CreateDirectory(candidate)) {
      root_ = candidate;
      return;
    }
    if (Platform::GetLastError() != Platform::kErrorAlreadyExists) return;
  }
}

TempTree::~TempTree() {
  if (!root_.empty()) RemoveFolder(root_);
}

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "\\" + relative;
}

bool TempTree::MakeFolder(const std::string& relative) const {
  if (root_.empty()) return false;
  // Each folder on the way, from the top down.
  for (std::size_t i = 0; i <= relative.size(); i += i < relative.size() && IsLead(relative[i]) ? 2 : 1) {
    if (i < relative.size() && relative[i] != '\\') continue;
    std::string folder = Path(relative.substr(0, i));
    if (!IsFolder(folder) && !Platform::CreateDirectory(folder)) return false;
  }
  return true;
}

bool TempTree::WriteFile(const std::string& relative, const std::string& bytes) const {
  if (root_.empty()) return false;
  std::size_t separator = LastSeparator(relative);
  // Only the part before the last separator is made: "game\\game.exe" makes "game".
  if (separator != std::string::npos && !MakeFolder(relative.substr(0, separator))) return false;
  return WriteFileBytes(Path(relative), bytes);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  Platform::Handle file = Platform::CreateFile(path, Platform::kGenericWrite, Platform::kShareNone,
                                               Platform::kCreateAlways, Platform::kAttributeNormal);
  if (!file) return false;
  std::uint32_t written = 0;
  // An empty file needs no write; a short write counts as failure, and the file is closed either
  // way.
  bool ok = bytes.empty() || (Platform::WriteFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), written) &&
                              written == bytes.size());
  return Platform::CloseFile(file) && ok;
}

bool TempTree::Remove(const std::string& relative) const {
  if (root_.empty() || relative.empty()) return false;
  const std::string path = Path(relative);
  if (IsFolder(path)) return RemoveFolder(path);
  Platform::SetFileAttributes(path, Platform::kAttributeNormal);
  // A file that is already missing counts as removed.
  return Platform::DeleteFile(path) || Platform::GetFileAttributes(path) == Platform::kInvalidAttributes;
}

bool TempTree::CopyRunner(const std::string& relative) const {
  if (root_.empty()) return false;
  std::filesystem::path from = HostName(Platform::GetModuleFileName()), to = HostName(Path(relative));
  if (from.empty() || to.empty()) return false;
  std::error_code error;
  // overwrite_existing replaces an earlier copy; failures land in error instead of throwing.
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

std::string ReadFileBytes(const std::string& path) {
  Platform::Handle file =
      Platform::CreateFile(path, Platform::kGenericRead, Platform::kShareRead, Platform::kOpenExisting, 0);
  if (!file) return std::string();
  std::string bytes;
  char buffer[4096];
  std::uint32_t got = 0;
  while (Platform::ReadFile(file, buffer, sizeof buffer, got) && got > 0) bytes.append(buffer, got);
  Platform::CloseFile(file);
  return bytes;
}

CurrentFolder::CurrentFolder(const std::string& folder)
    : previous_(Platform::GetCurrentDirectory()), changed_(Platform::SetCurrentDirectory(folder)) {}

CurrentFolder::~CurrentFolder() { Platform::SetCurrentDirectory(previous_); }

}  // namespace Tsumiki::Testing
