#include "platform/process.h"

#include <vector>

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

namespace {

// Calls a Win32 function that fills a buffer of a given size and returns the
// length it wrote (without terminator), the size it needs when the buffer is
// too small, or 0 on failure; grows the buffer until the text fits.
template <typename Fill>
bool ReadGrowing(Fill fill, std::string& text) {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return false;
    if (length < buffer.size()) {
      text.assign(buffer.data(), length);
      return true;
    }
    // A long path holds at most 32767 UTF-16 units, two bytes each in CP932.
    if (buffer.size() > 0x10000) {
      ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    buffer.resize(length > buffer.size() ? length + 1 : buffer.size() * 2);
  }
}

}  // namespace

const char* GetCommandLine() { return ::GetCommandLineA(); }

std::string GetModuleFileName() {
  std::string path;
  // A truncated name fills the whole buffer: its length equals the size.
  if (!ReadGrowing([](char* buffer, DWORD size) { return ::GetModuleFileNameA(nullptr, buffer, size); }, path))
    return std::string();
  return path;
}

std::string GetCurrentDirectory() {
  std::string path;
  if (!ReadGrowing([](char* buffer, DWORD size) { return ::GetCurrentDirectoryA(size, buffer); }, path))
    return std::string();
  return path;
}

bool SetCurrentDirectory(const std::string& path) { return ::SetCurrentDirectoryA(path.c_str()) != FALSE; }

bool GetFullPathName(const std::string& name, std::string& full) {
  // Wine fails an empty name without setting an error; Windows says invalid name.
  if (name.empty()) {
    ::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return ReadGrowing(
      [&name](char* buffer, DWORD size) { return ::GetFullPathNameA(name.c_str(), size, buffer, nullptr); }, full);
}

Handle StartProcess(const std::string& commandLine, const std::string& folder) {
  // CreateProcessA may write into the line, so it gets a copy of its own.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started))
    return nullptr;
  ::CloseHandle(started.hThread);
  return started.hProcess;
}

bool WaitProcess(Handle process, std::uint32_t& exitCode) {
  if (::WaitForSingleObject(process, INFINITE) == WAIT_FAILED) return false;
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code)) return false;
  exitCode = code;
  return true;
}

void CloseProcess(Handle process) {
  if (process) ::CloseHandle(process);
}

void EndProcessAbruptly() {
  ::TerminateProcess(::GetCurrentProcess(), 9);
  for (;;) ::Sleep(INFINITE);
}

}  // namespace Tsumiki::Platform
