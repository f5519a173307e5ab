/*
 * Opens one registry key under root_ for value queries and reads string values by asking first for
 * the size and then for the data. Open passes the platform's registry diagnostics to the debug
 * output; Close drops the key and the path. GetDesktopPath combines both for the Shell Folders
 * key.
 */
#include "base/file/registory.h"

#include <vector>

#include "base/appframe/debug_print.h"

namespace Tsumiki::Base::File {

CRegistory::~CRegistory() { Close(); }

bool CRegistory::Open(const std::string& subKey) {
  Close();
  // The diagnostics are taken whether or not the key opened.
  key_ = Platform::OpenRegistryKey(root_, subKey, Platform::kKeyQueryValue);
  // What the native registry file had wrong goes to the debug output.
  for (const std::string& diagnostic : Platform::TakeRegistryDiagnostics())
    AppFrame::DebugPrint("CRegistory::Open() %s", diagnostic.c_str());
  if (!key_) {
    // key_ is already null here; this only clears the path again.
    Close();
    return false;
  }
  path_ = subKey;
  return true;
}

bool CRegistory::Close() {
  bool closed = true;
  if (key_) closed = Platform::CloseRegistryKey(key_);
  key_ = nullptr;
  path_.clear();
  return closed;
}

std::uint32_t CRegistory::QueryValue(const std::string& name, std::uint32_t& size) {
  // Zeroed first so that every failed path reports size 0.
  size = 0;
  if (!key_) return 0;
  std::uint32_t type = 0;
  // Called with no buffer, for the type and size alone.
  if (!Platform::QueryRegistryValue(key_, name, type, nullptr, size)) {
    size = 0;
    return 0;
  }
  return type;
}

bool CRegistory::ReadString(const std::string& name, std::string& text) {
  text.clear();
  if (!key_) return false;
  std::uint32_t size = 0;
  QueryValue(name, size);
  // Size 0 covers both a missing value and one without data.
  if (size == 0) return false;
  std::vector<char> buffer(size);
  std::uint32_t type = 0;
  if (!Platform::QueryRegistryValue(key_, name, type, buffer.data(), size)) return false;
  // Up to the first zero byte, and never past the data: a value stored
  // without its terminator ends where its data ends.
  std::size_t length = 0;
  while (length < size && buffer[length] != '\0') ++length;
  text.assign(buffer.data(), length);
  return true;
}

std::string GetDesktopPath() {
  CRegistory registry;
  // Opened under root_, which is the current user here.
  if (!registry.Open("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")) {
    AppFrame::DebugPrint("GetDesktopPath() レジストリオープンに失敗");
    return std::string();
  }
  std::string desktop;
  if (!registry.ReadString("Desktop", desktop)) {
    AppFrame::DebugPrint("GetDesktopPath() レジストリ値取得に失敗");
    return std::string();
  }
  return desktop;
}

}  // namespace Tsumiki::Base::File
