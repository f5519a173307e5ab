// The file handle that callers own. For now it serves plain files on disk
// only; the full file layer with archives takes its place behind this API.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Tsumiki::Base::File {

class CFile {
 public:
  CFile() = default;
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens a file for reading: 1 on success, 0 on failure.
  int Load(const std::string& name);
  void Close();
  // Whole elements read.
  std::uint32_t Read(void* buffer, std::uint32_t size, std::uint32_t count);
  std::uint32_t GetSize();
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  Platform::Handle handle_ = nullptr;
};

}  // namespace Tsumiki::Base::File
