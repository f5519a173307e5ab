/*
 * Resolves a name to one concrete IFile and forwards every operation to it. Create always uses a
 * plain file at the full path. Load refuses empty names and names with a zero byte, and lets
 * SelectType choose a disk file, a single-member archive reader or the multi-member archive
 * search. It keeps that file only when its Load returns 1.
 */
#include "base/file/file_impl.h"

#include "base/appframe/debug_print.h"
#include "base/auxiliary/path_text.h"
#include "base/file/archive_select.h"
#include "base/file/find_file.h"
#include "base/file/normal_file.h"
#include "base/file/non_err_mes.h"
#include "platform/file.h"

namespace Tsumiki::Base::File {

namespace {

// A zero byte inside a name would cut it short at the system's full-path
// function and name a different file.
bool HasZeroByte(const std::string& name) { return name.find('\0') != std::string::npos; }

}  // namespace

CFileImpl::~CFileImpl() { Close(); }

bool CFileImpl::Create(const std::string& name, bool truncate) {
  Close();
  file_ = new CNormalFile;
  // Checked first, since the full-path function would stop at the zero byte.
  if (!HasZeroByte(name) && file_->Create(Auxiliary::FullPath(name), truncate)) return true;
  AppFrame::DebugPrint("error：ファイルの作成に失敗しました。<%s> [CFileImpl::Create()]", name.c_str());
  Close();
  return false;
}

int CFileImpl::Load(const std::string& name) {
  Close();
  if (name.empty() || HasZeroByte(name)) return 0;
  NonErrMes quiet;
  const std::string full = Auxiliary::FullPath(name);
  // A name that does not fit the system's path buffers is served by nothing.
  if (full.empty() || full.size() >= Platform::kMaxPath) return 0;
  SelectType(full);
  // Only 1 is success: 0 and -1 (found in an archive but not served) both close and give 0.
  if (file_->Load(full) == 1) return 1;
  Close();
  return 0;
}

int CFileImpl::SelectType(const std::string& full) {
  Close();
  CFindFile finder;
  // The order sets priority: a file on disk wins over any archive, and the multi-member search is
  // the fallback, chosen even when no archive exists.
  if (finder.Exists(full)) {
    file_ = new CNormalFile;
    return 0;
  }
  if (HasSingleMemberArchive(full)) {
    file_ = NewSingleMemberReader();
    return 2;
  }
  file_ = NewMultiMemberReader();
  return 1;
}

void CFileImpl::Close() {
  delete file_;
  file_ = nullptr;
}

std::uint32_t CFileImpl::Read(void* buffer, std::uint32_t size, std::uint32_t count) {
  return file_ ? file_->Read(buffer, size, count) : 0;
}

std::uint32_t CFileImpl::Write(const void* buffer, std::uint32_t size, std::uint32_t count) {
  return file_ ? file_->Write(buffer, size, count) : 0;
}

std::uint32_t CFileImpl::GetSize() { return file_ ? file_->GetSize() : 0; }

bool CFileImpl::Seek(std::int32_t offset, int origin) { return file_ && file_->Seek(offset, origin); }

std::uint32_t CFileImpl::Tell() { return file_ ? file_->Tell() : 0; }

void CFileImpl::Rewind() {
  if (file_) file_->Rewind();
}

bool CFileImpl::IsOpen() const { return file_ && file_->IsOpen(); }

}  // namespace Tsumiki::Base::File
