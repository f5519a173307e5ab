/*
 * Wraps one system directory search handle: Find replaces any earlier search and keeps its handle
 * for FindNext, and Close or the destructor releases it.
 */
#include "base/file/find_file.h"

namespace Tsumiki::Base::File {

CFindFile::~CFindFile() { Close(); }

bool CFindFile::Find(const std::string& pattern, Platform::FindData& result) {
  Close();
  search_ = Platform::FindFirstFile(pattern, result);
  return search_ != nullptr;
}

// The search stays open until the next Find, Close or destruction.
bool CFindFile::Exists(const std::string& name) {
  Platform::FindData data;
  return Find(name, data);
}

bool CFindFile::FindNext(Platform::FindData& result) {
  return search_ && Platform::FindNextFile(search_, result);
}

void CFindFile::Close() {
  if (search_) Platform::FindClose(search_);
  search_ = nullptr;
}

}  // namespace Tsumiki::Base::File
