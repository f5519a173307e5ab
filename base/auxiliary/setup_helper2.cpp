/*
 * Copies an installation's files on a worker thread and notes each file or folder it creates or
 * replaces in an install journal before touching it, so the change can be rolled back. The caller
 * sets the window, folders, files, size, journal and manifest under lock_. Start then derives the
 * uninstall lists and starts the worker. ThreadProc checks free space and the setup-information
 * file, and CopyFiles drives CopyOne per file, repeating on Retry. The caller polls the state
 * accessors, then either Cancel rolls back or MakeCopyDurable, the shortcut and record writers and
 * Commit finish.
 */
#include "base/auxiliary/setup_helper2.h"

#include <algorithm>

#include "base/auxiliary/copy_checksum.h"
#include "base/auxiliary/integrity_messages.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/auxiliary/shortcut.h"
#include "base/auxiliary/uninstall_record.h"
#include "base/file/durable_write.h"
#include "base/file/non_err_mes.h"
#include "base/file/registory.h"
#include "platform/error_text.h"
#include "platform/file.h"
#include "platform/find.h"
#include "platform/shell.h"
#include "platform/thread.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

using Thread::CCriticalLock;

// Bytes per read and write. The copy buffer has this size, and a file's last block is whatever
// remains.
constexpr std::uint32_t kBlockSize = 16384;

// A desktop link's path.
std::string DesktopLinkPath(const std::string& name) {
  // Example: name "App" gives the desktop folder plus "\App.lnk". Collapsing covers a desktop path
  // that already ends in a backslash.
  return CollapseBackslashes(File::GetDesktopPath() + "\\" + name + ".lnk");
}

// A folder's or link's path in the start menu's programs folder.
std::string ProgramsPath(const std::string& relative) {
  return CollapseBackslashes(GetSpecialFolderPath(Platform::kCsidlPrograms) + "\\" + relative);
}

// An entry against a folder: relative entries are joined to it.
std::string JoinEntry(const std::string& folder, const std::string& entry) {
  // Example: "C:\App" with "bin\a.dll" gives "C:\App\bin\a.dll". An entry with a drive or a
  // leading backslash is kept as it is.
  return CollapseBackslashes(IsRelativePath(entry) ? folder + "\\" + entry : entry);
}

bool IsRetry(int answer) { return answer == Platform::kIdRetry; }

std::string WindowsError(std::uint32_t code) { return "WindowsError:" + Platform::SystemErrorText(code); }

// A free name beside a file for keeping its original.
std::string KeptCopyName(const std::string& file) {
  // Tries ".tsumiki-backup-0", "-1" and so on, returning the first name at which GetFileAttributes
  // finds nothing. The search stops at 1000.
  for (unsigned n = 0;; ++n) {
    std::string kept = file + ".tsumiki-backup-" + std::to_string(n);
    if (Platform::GetFileAttributes(kept) == Platform::kInvalidAttributes || n >= 1000) return kept;
  }
}

}  // namespace

bool CUniqueTextList::Add(const std::string& text) {
  // A duplicate is refused and reported as false. items_ keeps first-insertion order, and seen_
  // answers the duplicate test.
  if (!seen_.insert(text).second) return false;
  items_.push_back(text);
  return true;
}

void CUniqueTextList::Clear() {
  items_.clear();
  seen_.clear();
}

CSetupHelper2::CSetupHelper2() : setupInformationDirectory_(GetSetupInformationDirectory()) {
  // The result is not looked at here: ThreadProc refuses to copy when the file is not open.
  OpenSetupInformation();
  Reset();
}

CSetupHelper2::CSetupHelper2(const std::string& setupInformationDirectory)
    : setupInformationDirectory_(setupInformationDirectory) {
  OpenSetupInformation();
  Reset();
}

CSetupHelper2::~CSetupHelper2() {
  // Terminate comes first, so no worker is still running when the handle is closed.
  Terminate();
  CCriticalLock lock(&lock_);
  setupInformation_.Close();
}

void CSetupHelper2::Reset() {
  // Terminate comes first, so no worker reads fields while they are cleared. writeThrough_,
  // journal_, manifest_, failedRecord_ and the setup-information handle outlive a Reset.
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
  knownFolders_.clear();
  newFolders_.clear();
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
  // Stored without a trailing backslash, so joins with "\" give one separator.
  sourceDirectory_ = WithoutTrailingBackslash(path);
}

void CSetupHelper2::SetInstallDirectory(const std::string& path) {
  CCriticalLock lock(&lock_);
  installDirectory_ = WithoutTrailingBackslash(path);
}

void CSetupHelper2::AddFile(const std::string& relativePath) {
  CCriticalLock lock(&lock_);
  copyList_.push_back(relativePath);
  // copyList_ always grows, but sourceList_ grows only when a source folder is set. CopyFiles
  // pairs the two lists by index.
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

void CSetupHelper2::SetJournal(CInstallJournal* journal) {
  CCriticalLock lock(&lock_);
  // Null selects the helper's own journal.
  journal_ = journal ? journal : &ownJournal_;
}

void CSetupHelper2::SetManifest(const CDistributionManifest* manifest) {
  CCriticalLock lock(&lock_);
  // Kept as a pointer. Null turns off the size and CRC checks in CopyOne.
  manifest_ = manifest;
}

bool CSetupHelper2::Start() {
  {
    CCriticalLock lock(&lock_);
    finished_ = false;
    std::vector<std::string> destinations;
    destinations.reserve(copyList_.size());
    for (const std::string& entry : copyList_)
      if (!entry.empty()) destinations.push_back(JoinEntry(installDirectory_, entry));
    for (const std::string& destination : destinations) uninstallFiles_.Add(destination);
    // The folders below the installation folder, deepest first (a
    // destination outside it ends below its drive). A folder met before
    // brought its parents along then: the walk up ends there, so each
    // folder is walked once.
    std::unordered_set<std::string> walked;
    for (const std::string& destination : destinations) {
      std::string folder, file;
      SplitDirectoryFile(destination, folder, file);
      // Example: with install "C:\App" and "data\img\a.png", "C:\App\data\img" and then
      // "C:\App\data" are added, and the walk stops at "C:\App". A later "data\b.txt" stops at
      // once on "C:\App\data". The parent == folder test ends a walk that GetParentDirectory
      // cannot shorten.
      while (!folder.empty() && folder != installDirectory_ && !IsDriveItself(folder)) {
        if (!walked.insert(folder).second) break;
        uninstallDirectories_.Add(folder);
        std::string parent = GetParentDirectory(folder);
        if (parent == folder) break;
        folder = std::move(parent);
      }
    }
    // The install folder goes last, after every folder inside it.
    uninstallDirectories_.Add(installDirectory_);
  }
  return Create(Platform::kThreadPriorityTimeCritical);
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

// Read without lock_. The worker stores it atomically after each block, so progress polls never
// wait.
std::uint64_t CSetupHelper2::GetCopiedSize() { return copiedSize_.load(std::memory_order_relaxed); }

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
    // Settings are copied under the lock, and the disk checks below run without it.
    CCriticalLock lock(&lock_);
    owner = ownerWindow_;
    total = totalSize_;
    installDirectory = installDirectory_;
    informationOpen = setupInformation_.IsOpen();
  }
  // Free bytes must exceed the total, so an exactly equal amount is refused too.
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
  // Progress is set to the total whatever was counted. finished_ is set even when CopyFiles
  // returned after an abort, so IsAborted must be read alongside IsFinished.
  copiedSize_ = totalSize_;
  finished_ = true;
}

bool CSetupHelper2::PrepareDestination(const std::string& destination, bool inNewFolder) {
  // A destination already prepared in this run, such as a retried file, is neither noted nor moved
  // again. So a retry never moves aside the copy's own partial file.
  if (written_.count(destination)) return true;
  const std::uint32_t attributes =
      inNewFolder ? Platform::kInvalidAttributes : Platform::GetFileAttributes(destination);
  if (attributes == Platform::kInvalidAttributes) {
    if (!journal_->NoteFileCreated(destination)) return false;
  } else if (!(attributes & Platform::kAttributeDirectory)) {
    // The old file is kept under a free name in the same folder until the
    // installation commits or is rolled back; a rename keeps it whole.
    const std::string kept = KeptCopyName(destination);
    if (!journal_->NoteMovedAside(destination, kept) || !Platform::MoveFile(destination, kept)) return false;
  }
  // A folder in the way stays; creating the file fails on it.
  written_.insert(destination);
  return true;
}

bool CSetupHelper2::MakeFolders(const std::string& folder) {
  if (knownFolders_.count(folder)) return true;
  // Only the journal entries added by this call are scanned for the folders it made.
  const std::size_t noted = journal_->Entries().size();
  if (!CreateFoldersNoted(*journal_, folder)) return false;
  const std::vector<JournalEntry>& entries = journal_->Entries();
  for (std::size_t i = noted; i < entries.size(); ++i)
    if (entries[i].kind == JournalEntry::kFolderCreated) newFolders_.insert(entries[i].path);
  knownFolders_.insert(folder);
  // Write errors on its file system are reported from here on; a folder
  // that cannot be watched is synced all the same, with less to report.
  Platform::WatchFileSystem(folder);
  return true;
}

CSetupHelper2::Step CSetupHelper2::RetryOrAbort(Platform::WindowHandle owner, const std::string& text,
                                                const char* caption) {
  // Retry makes CopyFiles run CopyOne again for the same file. Cancel marks the run aborted and
  // asks the worker to stop.
  if (IsRetry(Platform::MessageBox(owner, text, caption, Platform::kMbIconError | Platform::kMbRetryCancel)))
    return Step::kRetry;
  {
    CCriticalLock lock(&lock_);
    aborted_ = true;
  }
  RequestStop();
  return Step::kAbort;
}

CSetupHelper2::Step CSetupHelper2::RefuseUnverified(Platform::WindowHandle owner, const char* text,
                                                    const std::string& file) {
  // No retry is offered: a file that fails the manifest check stays refused.
  Platform::MessageBox(owner, text + std::string("\n") + file, IntegrityMessages::kCaption, Platform::kMbIconError);
  {
    CCriticalLock lock(&lock_);
    aborted_ = true;
  }
  RequestStop();
  return Step::kAbort;
}

CSetupHelper2::Step CSetupHelper2::CopyOne(std::size_t index, std::uint64_t base, std::vector<char>& buffer,
                                           std::uint64_t& size) {
  Platform::WindowHandle owner;
  const CDistributionManifest* manifest;
  std::string currentFile, currentDestination;
  File::CFileWin32 source;
  File::CFileWin32 destination;
  {
    CCriticalLock lock(&lock_);
    owner = ownerWindow_;
    manifest = manifest_;
    // Where one sync of the file system at the end covers every byte, a
    // file needs no write-through (which waits for the disk at each block).
    destination.SetWriteThrough(writeThrough_ && !Platform::FileSystemSyncCoversWrites());
    // With an absolute source folder, AddFile's entries already carry it and pass through
    // JoinEntry unchanged. AddFileFrom entries with a relative folder are joined to it.
    currentFile_ = JoinEntry(sourceDirectory_, sourceList_[index]);
    currentDestination_ = JoinEntry(installDirectory_, copyList_[index]);
    currentFile = currentFile_;
    currentDestination = currentDestination_;
    // Progress restarts at this file's base, so a retried file is not counted twice.
    copiedSize_ = base;
  }
  // Files are looked up by their full source path. With a manifest set, an unlisted file is
  // refused before it is opened.
  const ManifestEntry* expected = manifest ? manifest->Find(FullPath(currentFile)) : nullptr;
  if (manifest && !expected) return RefuseUnverified(owner, IntegrityMessages::kUnlistedFile, currentFile);
  // Opening, noting and moving happen outside the lock: the main thread's
  // accessors never wait for the disk.
  std::uint32_t error = Platform::kErrorSuccess;
  if (source.Open(currentFile)) {
    std::string folder, name;
    SplitDirectoryFile(currentDestination, folder, name);
    // The first failing step's system error is kept for the box. A source that fails to open skips
    // the destination steps.
    if (!MakeFolders(folder) || !PrepareDestination(currentDestination, newFolders_.count(folder) != 0) ||
        !destination.Create(currentDestination, true)) {
      error = Platform::GetLastError();
      // Looked at again on Retry: it may have gone meanwhile.
      knownFolders_.erase(folder);
    }
  } else {
    error = Platform::GetLastError();
  }
  if (!source.IsOpen() || !destination.IsOpen()) {
    // An earlier installation hides some files: unhide and try again. Only a
    // file this copy made can be in the way here; an original is moved aside.
    const std::uint32_t attributes = Platform::GetFileAttributes(currentDestination);
    if (source.IsOpen() && written_.count(currentDestination) && attributes != Platform::kInvalidAttributes &&
        (attributes & Platform::kAttributeHidden) && !(attributes & Platform::kAttributeDirectory) &&
        Platform::SetFileAttributes(currentDestination, attributes & ~Platform::kAttributeHidden))
      return Step::kRetry;
    // The create box has no owner window. Its caption tells a failed destination (source open)
    // from a failed source.
    return RetryOrAbort(nullptr,
                        currentFile + "\n" + "ファイル読み込みに失敗しました。[Error::CreateFile]\n" + WindowsError(error),
                        source.IsOpen() ? "FileCreateError" : "FileLoadError");
  }
  if (!source.GetSize64(size))
    return RetryOrAbort(owner, "ファイル情報読み込みに失敗しました。[Error::GetFileSize]", "GetFileSizeError");
  // A size that differs from the manifest's is refused before any byte is copied.
  if (expected && size != expected->size)
    return RefuseUnverified(owner, IntegrityMessages::kDamagedFile, currentFile);
  CCopyChecksum checksum;
  for (std::uint64_t offset = 0; IsRunning() && offset < size;) {
    // Example: a 40000-byte file goes in blocks of 16384, 16384 and 7232.
    const std::uint32_t block = size - offset < kBlockSize ? static_cast<std::uint32_t>(size - offset) : kBlockSize;
    if (!source.Read(buffer.data(), block))
      return RetryOrAbort(owner,
                          currentFile + "\n" + "ファイル読み込みに失敗しました。[Error::ReadFile]\n" +
                              WindowsError(Platform::GetLastError()),
                          "ReadFileError");
    if (expected) checksum.Add(buffer.data(), block);
    if (!destination.Write(buffer.data(), block))
      return RetryOrAbort(owner,
                          "ファイル書き込みに失敗しました。[Error::WriteFile]\n" + WindowsError(Platform::GetLastError()),
                          "WriteFileError");
    offset += block;
    copiedSize_.store(base + offset, std::memory_order_relaxed);
  }
  // A copy stopped before its end is not judged: the walk aborts it.
  if (expected && checksum.Size() == size && checksum.Crc() != expected->crc)
    return RefuseUnverified(owner, IntegrityMessages::kDamagedFile, currentFile);
  return Step::kDone;
}

void CSetupHelper2::CopyFiles() {
  std::vector<char> buffer(kBlockSize);
  std::uint64_t base = 0;
  std::size_t pairs;
  {
    CCriticalLock lock(&lock_);
    // The two lists are walked in step; a shorter source list ends the walk.
    pairs = std::min(copyList_.size(), sourceList_.size());
  }
  for (std::size_t i = 0; i < pairs; ++i) {
    if (!IsRunning()) {
      CCriticalLock lock(&lock_);
      aborted_ = true;
      return;
    }
    Step step;
    std::uint64_t size = 0;
    // CopyOne runs again for the same index while it answers kRetry, and size comes from the last
    // attempt.
    while ((step = CopyOne(i, base, buffer, size)) == Step::kRetry) {
    }
    if (step == Step::kAbort) return;
    // The next file's progress starts after this file's bytes.
    base += size;
  }
}

bool CSetupHelper2::Cancel() {
  {
    CCriticalLock lock(&lock_);
    // aborted_ is set before the worker is stopped.
    aborted_ = true;
  }
  Terminate();
  CCriticalLock lock(&lock_);
  // Cleared so that a later run prepares and notes each destination and folder afresh.
  written_.clear();
  knownFolders_.clear();
  newFolders_.clear();
  // The setup-information file goes back to its old bytes (or away): this
  // worker's handle, which shares nothing, must not be in the way.
  setupInformation_.Close();
  return journal_->RollBack();
}

bool CSetupHelper2::MakeCopyDurable() {
  CCriticalLock lock(&lock_);
  // Every folder that gained an entry (the parents of the folders made, the
  // folders of the files made or replaced) and the folders made.
  std::vector<std::string> gained, made;
  std::unordered_set<std::string> seen;
  for (const JournalEntry& entry : journal_->Entries()) {
    if (entry.kind == JournalEntry::kFolderCreated) made.push_back(entry.path);
    if (entry.kind != JournalEntry::kFolderCreated && entry.kind != JournalEntry::kFileCreated &&
        entry.kind != JournalEntry::kMovedAside)
      continue;
    std::string folder, name;
    SplitDirectoryFile(entry.path, folder, name);
    // Example: FileCreated "C:\App\a.exe" and FolderCreated "C:\App\data" give gained {"C:\App"}
    // and made {"C:\App\data"}.
    if (!folder.empty() && seen.insert(folder).second) gained.push_back(folder);
  }
  // Nothing created or moved aside leaves nothing to sync.
  if (gained.empty()) return true;
  // One sync per file system puts the bytes, the sizes and the entries on
  // stable storage together, and reports a write that failed on the way.
  if (writeThrough_ && !Platform::SyncFileSystems(gained)) {
    failedRecord_ = installDirectory_;
    return false;
  }
  for (const std::string& folder : made) {
    if (!Platform::SyncFolder(folder)) {
      failedRecord_ = folder;
      return false;
    }
  }
  return true;
}

bool CSetupHelper2::Commit() {
  CCriticalLock lock(&lock_);
  // Cleared so that a later run notes destinations again.
  written_.clear();
  if (journal_->Commit()) return true;
  // On failure, the journal's own file is the one reported.
  failedRecord_ = CInstallJournal::PathIn(installDirectory_);
  return false;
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
  const std::string link = DesktopLinkPath(name);
  // The link is noted in the journal, or an old one moved aside, before CreateShortcut writes it.
  return PrepareDestination(link) && CreateShortcut(target, link);
}

void CSetupHelper2::AddDesktopShortcutToUninstall(const std::string& name) {
  CCriticalLock lock(&lock_);
  // lock_ is taken again inside AddUninstallFile, so this call returns only because the lock is
  // re-entrant.
  AddUninstallFile(DesktopLinkPath(name));
}

bool CSetupHelper2::CreateProgramsFolder(const std::string& name) {
  CCriticalLock lock(&lock_);
  return MakeFolders(ProgramsPath(name));
}

bool CSetupHelper2::CreateProgramsShortcut(const std::string& target, const std::string& name) {
  CCriticalLock lock(&lock_);
  const std::string link = ProgramsPath(name + ".lnk");
  std::string folder, file;
  SplitDirectoryFile(link, folder, file);
  // The link's folder in the programs menu is created and noted first.
  return MakeFolders(folder) && PrepareDestination(link) && CreateShortcut(target, link);
}

void CSetupHelper2::AddProgramsFolderToUninstall(const std::string& name) {
  CCriticalLock lock(&lock_);
  AddUninstallDirectory(ProgramsPath(name));
}

void CSetupHelper2::AddProgramsShortcutToUninstall(const std::string& name) {
  CCriticalLock lock(&lock_);
  AddUninstallFile(ProgramsPath(name + ".lnk"));
}

bool CSetupHelper2::WriteUninstallRecord(const std::string& fileName) {
  CCriticalLock lock(&lock_);
  const std::string path = GetUninstallRecordPath(installDirectory_, fileName);
  // The record lists itself, since its path is added before the items are written.
  AddUninstallFile(path);
  // failedRecord_ names the record until the write succeeds, so GetFailedRecord reports it after a
  // false return. The journal note comes before the append.
  failedRecord_ = path;
  if (!journal_->NoteRecordState(path) ||
      !AppendUninstallRecord(path, appName_, uninstallFiles_.Items(), uninstallDirectories_.Items()))
    return false;
  failedRecord_.clear();
  return true;
}

bool CSetupHelper2::OpenSetupInformation() {
  CCriticalLock lock(&lock_);
  // With no folder nothing is opened, and the handle stays closed.
  if (setupInformationDirectory_.empty()) return false;
  return OpenSetupInformationFile(setupInformation_, setupInformationDirectory_,
                                  setupInformationDirectory_ + "\\Information.reg");
}

std::string CSetupHelper2::GetSetupInformationFilePath() const {
  // Reads only the folder, which only the constructors set, so no lock is taken.
  return setupInformationDirectory_.empty() ? std::string() : setupInformationDirectory_ + "\\Information.reg";
}

std::string CSetupHelper2::GetFailedRecord() {
  CCriticalLock lock(&lock_);
  return failedRecord_;
}

bool CSetupHelper2::WriteSetupInformation(const SetupInformationRecord& record) {
  CCriticalLock lock(&lock_);
  const std::string path = GetSetupInformationFilePath();
  failedRecord_ = path;
  if (!setupInformation_.IsOpen()) {
    // A closed handle is reported as invalid-handle in the last error.
    Platform::SetLastError(Platform::kErrorInvalidHandle);
    return false;
  }
  std::string bytes;
  if (!ReadSetupInformationBytes(setupInformation_, bytes)) return false;
  std::string merged = bytes;
  if (!MergeSetupInformationBytes(merged, record)) return false;
  const std::uint32_t attributes = Platform::GetFileAttributes(path);
  Platform::FindData found;
  // The file must already exist. Its attributes and last write time go into the journal's replace
  // note.
  Platform::Handle search = attributes == Platform::kInvalidAttributes ? nullptr : Platform::FindFirstFile(path, found);
  if (!search) return false;
  Platform::FindClose(search);
  // The old bytes are kept whole before the new file replaces them in one
  // step: a reader sees the old file or the new one, never a mix.
  const std::string kept = path + ".tsumiki-old";
  const std::string fresh = path + ".tsumiki-new";
  // Order: note and write the old bytes as the kept copy, note the replacement, note and write the
  // new file, then give it the old attributes plus hidden. Each file is noted before it is
  // written, so the journal names every file made.
  if (!journal_->NoteFileCreated(kept) || !File::WriteFileDurably(kept, bytes) ||
      !journal_->NoteReplaced(path, kept, attributes, found.lastWriteTime) || !journal_->NoteFileCreated(fresh) ||
      !File::WriteFileDurably(fresh, merged) || !Platform::SetFileAttributes(fresh, attributes | Platform::kAttributeHidden))
    return false;
  // The helper's own handle is closed so that it does not stand in ReplaceFile's way.
  setupInformation_.Close();
  const bool replaced = Platform::ReplaceFile(fresh, path);
  // The error is taken before reopening, which could change it, and restored for the caller.
  const std::uint32_t error = Platform::GetLastError();
  // Reopened whether or not the replace succeeded, on the path that now holds the old or the new
  // bytes.
  OpenSetupInformationFile(setupInformation_, setupInformationDirectory_, path);
  if (!replaced) {
    Platform::SetLastError(error);
    return false;
  }
  failedRecord_.clear();
  return true;
}

bool CSetupHelper2::FindSetupInformation(const std::string& title, SetupInformationRecord& record) {
  CCriticalLock lock(&lock_);
  return FindSetupInformationRecord(setupInformation_, title, record);
}

}  // namespace Tsumiki::Base::Auxiliary
