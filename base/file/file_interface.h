// The file interface: one set of operations, whether a file's bytes come
// from disk or from a .pak archive. Every implementation keeps this order.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Base::File {

class IFile {
 public:
  // Opens a file for writing; truncate discards what it held.
  virtual bool Create(const std::string& name, bool truncate) = 0;
  // Opens a file for reading: 1 loaded, 0 not found, -1 found in an archive
  // but not served.
  virtual int Load(const std::string& name) = 0;
  virtual void Close() = 0;
  // Whole elements read / written.
  virtual std::uint32_t Read(void* buffer, std::uint32_t size, std::uint32_t count) = 0;
  virtual std::uint32_t Write(const void* buffer, std::uint32_t size, std::uint32_t count) = 0;
  virtual std::uint32_t GetSize() = 0;
  // origin: 0 from the start, 1 from the current position, 2 from the end.
  virtual bool Seek(std::int32_t offset, int origin) = 0;
  virtual std::uint32_t Tell() = 0;
  virtual void Rewind() = 0;
  virtual bool IsOpen() const = 0;
  virtual ~IFile() = default;

 protected:
  IFile() = default;
  IFile(const IFile&) = delete;
  IFile& operator=(const IFile&) = delete;
};

}  // namespace Tsumiki::Base::File
