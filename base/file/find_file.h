// Directory search, and the framework's test whether a name exists on disk.
#pragma once

#include <string>

#include "platform/find.h"

namespace Tsumiki::Base::File {

class CFindFile {
 public:
  CFindFile() = default;
  virtual ~CFindFile();
  CFindFile(const CFindFile&) = delete;
  CFindFile& operator=(const CFindFile&) = delete;

  // Starts a new search; the first match goes into `result`.
  bool Find(const std::string& pattern, Platform::FindData& result);
  // True when the name matches a file or folder.
  bool Exists(const std::string& name);
  bool FindNext(Platform::FindData& result);
  void Close();

 private:
  Platform::Handle search_ = nullptr;
};

}  // namespace Tsumiki::Base::File
