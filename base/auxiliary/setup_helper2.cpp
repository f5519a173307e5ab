#include "base/auxiliary/setup_helper2.h"

#include <algorithm>

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/auxiliary/shortcut.h"
#include "base/auxiliary/uninstall_record.h"
#include "base/file/non_err_mes.h"
#include "base/file/registory.h"
#include "platform/error_text.h"
#include "platform/file.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

using Thread::CCriticalLock;

constexpr std::int32_t kTimeCriticalPriority = 15;
constexpr std::uint32_t kBlockSize = 16384;
constexpr int kCsidlPrograms = 2;

// One trailing backslash goes, unless it is the second byte of a
// double-byte character.
std::string WithoutTrailingBackslash(const std::string& path) {
  const std::size_t n = path.size();
  if (n >= 1 && path[n - 1] == '\\' && !(n >= 2 && IsLeadByte(static_cast<unsigned char>(path[n - 2]))))
    return path.substr(0, n - 1);
  return path;
}

// PathIsRelativeA: neither rooted ("\...") nor with a drive ("X:...").
bool PathIsRelative(const std::string& path) {
  if (path.empty()) return true;
  if (IsLeadByte(static_cast<unsigned char>(path[0]))) return true;
  return !(path[0] == '\\' || (path.size() >= 2 && path[1] == ':'));
}

// An entry against a folder: relative entries are joined to it.
std::string JoinEntry(const std::string& folder, const std::string& entry) {
  return CollapseBackslashes(PathIsRelative(entry) ? folder + "\\" + entry : entry);
}

bool IsRetry(int answer) { return answer == Platform::kIdRetry; }

std::string WindowsError(std::uint32_t code) { return "WindowsError:" + Platform::SystemErrorText(code); }

}  // namespace

bool CUniqueTextList::Add(const std::string& text) {
  if (!seen_.insert(text).second) return false;
  items_.push_back(text);
  return true;
}

void CUniqueTextList::Clear() {
  items_.clear();
  seen_.clear();
}

CSetupHelper2::CSetupHelper2() : setupInformationDirectory_(GetSetupInformationDirectory()) {
  OpenSetupInformation();
  Reset();
}

CSetupHelper2::CSetupHelper2(const std::string& setupInformationDirectory)
    : setupInformationDirectory_(setupInformationDirectory) {
  OpenSetupInformation();
  Reset();
}

CSetupHelper2::~CSetupHelper2() {
  Terminate();
  CCriticalLock lock(&lock_);
  setupInformation_.Close();
}

void CSetupHelper2::Reset() {
  Terminate();
  CCriticalLock lock(&lock_);
  ownerWindow_ = nullptr;
  totalSize_ = 0;
  appName_.clear();
  sourceDirectory_.clear();
  installDirectory_.clear();
  copyList_.clear();
  sourceList_.clear();
  currentFile_.clear();
  currentDestination_.clear();
  copiedSize_ = 0;
  finished_ = false;
  aborted_ = false;
  uninstallFiles_.Clear();
  uninstallDirectories_.Clear();
  written_.clear();
  movedAside_.clear();
}

void CSetupHelper2::SetOwnerWindow(Platform::WindowHandle window) {
  CCriticalLock lock(&lock_);
  ownerWindow_ = window;
}

void CSetupHelper2::SetAppName(const std::string& name) {
  CCriticalLock lock(&lock_);
  appName_ = name;
}

void CSetupHelper2::SetSourceDirectory(const std::string& path) {
  CCriticalLock lock(&lock_);
  sourceDirectory_ = WithoutTrailingBackslash(path);
}

void CSetupHelper2::SetInstallDirectory(const std::string& path) {
  CCriticalLock lock(&lock_);
  installDirectory_ = WithoutTrailingBackslash(path);
}

void CSetupHelper2::AddFile(const std::string& relativePath) {
  CCriticalLock lock(&lock_);
  copyList_.push_back(relativePath);
  if (!sourceDirectory_.empty()) sourceList_.push_back(sourceDirectory_ + "\\" + relativePath);
}

void CSetupHelper2::AddFileFrom(const std::string& name, const std::string& folder) {
  CCriticalLock lock(&lock_);
  copyList_.push_back(name);
  sourceList_.push_back(folder + "\\" + name);
}

void CSetupHelper2::SetTotalSize(std::uint64_t bytes) {
  CCriticalLock lock(&lock_);
  totalSize_ = bytes;
}

void CSetupHelper2::SetWriteThrough(bool on) {
  CCriticalLock lock(&lock_);
  writeThrough_ = on;
}

std::vector<std::string> CSetupHelper2::FoldersBelowInstall(const std::string& destination) {
  std::vector<std::string> folders;
  std::string folder, file;
  SplitDirectoryFile(destination, folder, file);
  while (!folder.empty() && folder != installDirectory_) {
    folders.push_back(folder);
    std::string parent = GetParentDirectory(folder);
    // A destination outside the installation folder ends at its drive.
    if (parent == folder) break;
    folder = parent;
  }
  return folders;
}

bool CSetupHelper2::Start() {
  {
    CCriticalLock lock(&lock_);
    finished_ = false;
    for (const std::string& entry : copyList_)
      if (!entry.empty()) uninstallFiles_.Add(JoinEntry(installDirectory_, entry));
    for (const std::string& entry : copyList_)
      if (!entry.empty())
        for (const std::string& folder : FoldersBelowInstall(JoinEntry(installDirectory_, entry)))
          uninstallDirectories_.Add(folder);
    uninstallDirectories_.Add(installDirectory_);
  }
  return Create(kTimeCriticalPriority);
}

bool CSetupHelper2::IsFinished() {
  CCriticalLock lock(&lock_);
  return finished_;
}

bool CSetupHelper2::IsAborted() {
  CCriticalLock lock(&lock_);
  return aborted_;
}

std::string CSetupHelper2::GetCurrentFile() {
  CCriticalLock lock(&lock_);
  return currentFile_;
}

std::uint64_t CSetupHelper2::GetCopiedSize() {
  CCriticalLock lock(&lock_);
  return copiedSize_;
}

std::uint64_t CSetupHelper2::GetTotalSize() {
  CCriticalLock lock(&lock_);
  return totalSize_;
}

void CSetupHelper2::ThreadProc() {
  File::NonErrMes noCriticalErrorBoxes;
  Platform::WindowHandle owner;
  std::uint64_t total;
  std::string installDirectory;
  bool informationOpen;
  {
    CCriticalLock lock(&lock_);
    owner = ownerWindow_;
    total = totalSize_;
    installDirectory = installDirectory_;
    informationOpen = setupInformation_.IsOpen();
  }
  if (GetDiskFreeBytes(GetDriveRoot(installDirectory)) <= total) {
    Platform::MessageBox(owner,
                         "インストール先の容量が不足しています。\n十分な容量を確保してから再度インストールを試みてください。",
                         "容量不足", Platform::kMbIconError);
    CCriticalLock lock(&lock_);
    aborted_ = true;
    return;
  }
  if (!informationOpen) {
    Platform::MessageBox(owner, "レジストリファイルがオープンできません。", "エラー", Platform::kMbIconError);
    CCriticalLock lock(&lock_);
    aborted_ = true;
    return;
  }
  CopyFiles();
  CCriticalLock lock(&lock_);
  copiedSize_ = totalSize_;
  finished_ = true;
}

bool CSetupHelper2::PrepareDestination(const std::string& destination) {
  if (written_.count(destination)) return true;
  const std::uint32_t attributes = Platform::GetFileAttributes(destination);
  if (attributes == Platform::kInvalidAttributes || (attributes & Platform::kAttributeDirectory)) {
    // Nothing there (or a folder, which creation will refuse).
    return true;
  }
  // The old file is kept under a free name in the same folder until the
  // installation completes or is rolled back.
  for (unsigned n = 0;; ++n) {
    const std::string backup = destination + ".tsumiki-backup-" + std::to_string(n);
    if (Platform::MoveFile(destination, backup)) {
      movedAside_.push_back({destination, backup, attributes});
      written_.insert(destination);
      return true;
    }
    const std::uint32_t error = Platform::GetLastError();
    if ((error != Platform::kErrorAlreadyExists && error != Platform::kErrorFileExists) || n >= 1000) {
      Platform::SetLastError(error);
      return false;
    }
  }
}

void CSetupHelper2::CopyFiles() {
  std::vector<char> buffer(kBlockSize);
  std::uint64_t base = 0;
  Platform::WindowHandle owner;
  std::size_t pairs;
  bool writeThrough;
  {
    CCriticalLock lock(&lock_);
    owner = ownerWindow_;
    writeThrough = writeThrough_;
    // The two lists are walked in step; a shorter source list ends the walk.
    pairs = std::min(copyList_.size(), sourceList_.size());
  }
  for (std::size_t i = 0; i < pairs; ++i) {
    if (!IsRunning()) {
      CCriticalLock lock(&lock_);
      aborted_ = true;
      break;
    }
    bool leaveWalk = false;
    for (;;) {  // one attempt at the pair; Retry comes back here
      File::CFileWin32 source;
      File::CFileWin32 destination;
      destination.SetWriteThrough(writeThrough);
      std::string currentFile, currentDestination;
      std::uint32_t error = Platform::kErrorSuccess;
      {
        CCriticalLock lock(&lock_);
        currentFile_ = JoinEntry(sourceDirectory_, sourceList_[i]);
        currentDestination_ = JoinEntry(installDirectory_, copyList_[i]);
        currentFile = currentFile_;
        currentDestination = currentDestination_;
        if (source.Open(currentFile)) {
          std::string folder, name;
          SplitDirectoryFile(currentDestination, folder, name);
          CreateDirectoryTree(folder);
          if (PrepareDestination(currentDestination) && destination.Create(currentDestination, true))
            written_.insert(currentDestination);
        }
        error = Platform::GetLastError();
      }
      if (!source.IsOpen() || !destination.IsOpen()) {
        // An earlier installation hides some files: unhide and try again.
        const std::uint32_t attributes = Platform::GetFileAttributes(currentDestination);
        if (attributes != Platform::kInvalidAttributes && (attributes & Platform::kAttributeHidden) &&
            Platform::SetFileAttributes(currentDestination, attributes & ~Platform::kAttributeHidden))
          continue;
        const int answer = Platform::MessageBox(
            nullptr, currentFile + "\n" + "ファイル読み込みに失敗しました。[Error::CreateFile]\n" + WindowsError(error),
            source.IsOpen() ? "FileCreateError" : "FileLoadError", Platform::kMbIconError | Platform::kMbRetryCancel);
        if (IsRetry(answer)) continue;
        CCriticalLock lock(&lock_);
        aborted_ = true;
        leaveWalk = true;
        break;
      }

      std::uint64_t size = 0;
      if (!source.GetSize64(size)) {
        const int answer = Platform::MessageBox(owner, "ファイル情報読み込みに失敗しました。[Error::GetFileSize]",
                                                "GetFileSizeError", Platform::kMbIconError | Platform::kMbRetryCancel);
        if (IsRetry(answer)) continue;
        CCriticalLock lock(&lock_);
        aborted_ = true;
        leaveWalk = true;
        break;
      }

      bool again = false;
      std::uint64_t offset = 0;
      while (IsRunning() && offset < size) {
        const std::uint32_t block =
            size - offset < kBlockSize ? static_cast<std::uint32_t>(size - offset) : kBlockSize;
        int answer = 0;
        if (!source.Read(buffer.data(), block)) {
          error = Platform::GetLastError();
          answer = Platform::MessageBox(
              owner, currentFile + "\n" + "ファイル読み込みに失敗しました。[Error::ReadFile]\n" + WindowsError(error),
              "ReadFileError", Platform::kMbIconError | Platform::kMbRetryCancel);
        } else if (!destination.Write(buffer.data(), block)) {
          error = Platform::GetLastError();
          answer = Platform::MessageBox(owner, "ファイル書き込みに失敗しました。[Error::WriteFile]\n" + WindowsError(error),
                                        "WriteFileError", Platform::kMbIconError | Platform::kMbRetryCancel);
        } else {
          CCriticalLock lock(&lock_);
          offset += block;
          copiedSize_ = base + offset;
          continue;
        }
        if (IsRetry(answer)) {
          again = true;
        } else {
          {
            CCriticalLock lock(&lock_);
            aborted_ = true;
          }
          RequestStop();
          leaveWalk = true;
        }
        break;
      }
      if (again) {
        CCriticalLock lock(&lock_);
        copiedSize_ = base;
        continue;
      }
      if (!leaveWalk) {
        CCriticalLock lock(&lock_);
        base += size;
      }
      break;
    }
    if (leaveWalk) break;
  }
}

void CSetupHelper2::Cancel() {
  {
    CCriticalLock lock(&lock_);
    aborted_ = true;
  }
  Terminate();
  CCriticalLock lock(&lock_);
  // Only what this copy wrote goes; a file that was there before comes back.
  for (const std::string& entry : copyList_) {
    if (entry.empty()) continue;
    const std::string destination = JoinEntry(installDirectory_, entry);
    if (written_.count(destination)) Platform::DeleteFile(destination);
  }
  for (const MovedAside& moved : movedAside_) {
    if (Platform::MoveFile(moved.backup, moved.destination))
      Platform::SetFileAttributes(moved.destination, moved.attributes);
  }
  movedAside_.clear();
  written_.clear();

  std::vector<std::string> folders;
  std::unordered_set<std::string> collected;
  for (const std::string& entry : copyList_) {
    if (entry.empty()) continue;
    for (const std::string& folder : FoldersBelowInstall(JoinEntry(installDirectory_, entry)))
      if (collected.insert(folder).second) folders.push_back(folder);
  }
  // Deepest first: a longer path is never the parent of a shorter one.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& folder : folders) Platform::RemoveDirectory(folder);
  RemoveEmptyDirectory(installDirectory_);
}

bool CSetupHelper2::CommitBackups() {
  CCriticalLock lock(&lock_);
  bool all = true;
  for (const MovedAside& moved : movedAside_) {
    // A read-only or hidden copy is cleared first so that it can go.
    Platform::SetFileAttributes(moved.backup, Platform::kAttributeNormal);
    if (!Platform::DeleteFile(moved.backup)) all = false;
  }
  movedAside_.clear();
  return all;
}

void CSetupHelper2::AddUninstallFile(const std::string& path) {
  CCriticalLock lock(&lock_);
  uninstallFiles_.Add(path);
}

bool CSetupHelper2::AddUninstallDirectory(const std::string& path) {
  CCriticalLock lock(&lock_);
  return uninstallDirectories_.Add(path);
}

std::vector<std::string> CSetupHelper2::GetUninstallFiles() {
  CCriticalLock lock(&lock_);
  return uninstallFiles_.Items();
}

std::vector<std::string> CSetupHelper2::GetUninstallDirectories() {
  CCriticalLock lock(&lock_);
  return uninstallDirectories_.Items();
}

std::string CSetupHelper2::MakeDestinationPath(const std::string& entry) {
  CCriticalLock lock(&lock_);
  return JoinEntry(installDirectory_, entry);
}

std::string CSetupHelper2::MakeSourcePath(const std::string& entry) {
  CCriticalLock lock(&lock_);
  return JoinEntry(sourceDirectory_, entry);
}

bool CSetupHelper2::CreateDesktopShortcut(const std::string& target, const std::string& name) {
  CCriticalLock lock(&lock_);
  return CreateShortcut(target, CollapseBackslashes(File::GetDesktopPath() + "\\" + name + ".lnk"));
}

void CSetupHelper2::AddDesktopShortcutToUninstall(const std::string& name) {
  CCriticalLock lock(&lock_);
  AddUninstallFile(CollapseBackslashes(File::GetDesktopPath() + "\\" + name + ".lnk"));
}

bool CSetupHelper2::CreateProgramsFolder(const std::string& name) {
  CCriticalLock lock(&lock_);
  return CreateDirectoryTree(CollapseBackslashes(GetSpecialFolderPath(kCsidlPrograms) + "\\" + name));
}

bool CSetupHelper2::CreateProgramsShortcut(const std::string& target, const std::string& name) {
  CCriticalLock lock(&lock_);
  const std::string link = CollapseBackslashes(GetSpecialFolderPath(kCsidlPrograms) + "\\" + name + ".lnk");
  std::string folder, file;
  SplitDirectoryFile(link, folder, file);
  CreateDirectoryTree(folder);
  return CreateShortcut(target, link);
}

void CSetupHelper2::AddProgramsFolderToUninstall(const std::string& name) {
  CCriticalLock lock(&lock_);
  AddUninstallDirectory(CollapseBackslashes(GetSpecialFolderPath(kCsidlPrograms) + "\\" + name));
}

void CSetupHelper2::AddProgramsShortcutToUninstall(const std::string& name) {
  CCriticalLock lock(&lock_);
  AddUninstallFile(CollapseBackslashes(GetSpecialFolderPath(kCsidlPrograms) + "\\" + name + ".lnk"));
}

bool CSetupHelper2::WriteUninstallRecord(const std::string& fileName) {
  CCriticalLock lock(&lock_);
  const std::string path = GetUninstallRecordPath(installDirectory_, fileName);
  AddUninstallFile(path);
  return AppendUninstallRecord(path, appName_, uninstallFiles_.Items(), uninstallDirectories_.Items());
}

bool CSetupHelper2::OpenSetupInformation() {
  CCriticalLock lock(&lock_);
  if (setupInformationDirectory_.empty()) return false;
  return OpenSetupInformationFile(setupInformation_, setupInformationDirectory_,
                                  setupInformationDirectory_ + "\\Information.reg");
}

bool CSetupHelper2::WriteSetupInformation(const SetupInformationRecord& record) {
  CCriticalLock lock(&lock_);
  return MergeSetupInformationRecord(setupInformation_, record);
}

bool CSetupHelper2::FindSetupInformation(const std::string& title, SetupInformationRecord& record) {
  CCriticalLock lock(&lock_);
  return FindSetupInformationRecord(setupInformation_, title, record);
}

}  // namespace Tsumiki::Base::Auxiliary
