#include "base/file/archive_select.h"

#include "base/file/file_interface.h"

namespace Tsumiki::Base::File {

namespace {

// Stands in for both archive readers: no archive holds anything yet.
class CNoArchiveFile : public IFile {
 public:
  bool Create(const std::string&, bool) override { return false; }
  int Load(const std::string&) override { return 0; }
  void Close() override {}
  std::uint32_t Read(void*, std::uint32_t, std::uint32_t) override { return 0; }
  std::uint32_t Write(const void*, std::uint32_t, std::uint32_t) override { return 0; }
  std::uint32_t GetSize() override { return 0; }
  bool Seek(std::int32_t, int) override { return false; }
  std::uint32_t Tell() override { return 0; }
  void Rewind() override {}
  bool IsOpen() const override { return false; }
};

}  // namespace

bool HasSingleMemberArchive(const std::string&) { return false; }

IFile* NewSingleMemberReader() { return new CNoArchiveFile; }

IFile* NewMultiMemberReader() { return new CNoArchiveFile; }

}  // namespace Tsumiki::Base::File
