// A read-only view of one registry key under the current user, for string
// values; and the desktop folder that the shortcuts go to.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"
#include "platform/types.h"

namespace Tsumiki::Base::File {

class CRegistory {
 public:
  CRegistory() = default;
  virtual ~CRegistory();
  CRegistory(const CRegistory&) = delete;
  CRegistory& operator=(const CRegistory&) = delete;

  // Closes the open key, then opens `subKey` for querying values.
  bool Open(const std::string& subKey);
  // True unless the system refused to close the key.
  bool Close();
  // The value's type (REG_*) and data size; 0 and 0 when there is no such
  // value or no open key.
  std::uint32_t QueryValue(const std::string& name, std::uint32_t& size);
  // The value's data up to its first zero byte; false (and `text` empty)
  // without an open key or a value with data.
  bool ReadString(const std::string& name, std::string& text);

 private:
  Platform::RegistryRoot root_ = Platform::RegistryRoot::kCurrentUser;
  Platform::Handle key_ = nullptr;
  std::string path_;
};

// The current user's desktop folder from the Shell Folders key; empty (with
// a debug message) when it cannot be read.
std::string GetDesktopPath();

}  // namespace Tsumiki::Base::File
