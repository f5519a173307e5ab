// The copy worker of the installer: fills from the main thread, copies on its
// own thread in 16 KiB blocks with a Retry/Cancel box per failure, rolls a
// copy back, keeps the lists an uninstaller removes, makes the shortcuts and
// owns the setup-information file. One critical section guards every member.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/auxiliary/distribution_manifest.h"
#include "base/auxiliary/install_journal.h"
#include "base/auxiliary/setup_information.h"
#include "base/file/file_win32.h"
#include "base/thread/critical_section.h"
#include "base/thread/thread.h"
#include "platform/dialog.h"

namespace Tsumiki::Base::Auxiliary {

// A list of texts in insertion order with no two equal entries; the hash
// set beside it answers "already there?" without a walk.
class CUniqueTextList {
 public:
  // True when appended, false when an equal entry is there.
  bool Add(const std::string& text);
  bool Contains(const std::string& text) const { return seen_.count(text) != 0; }
  void Clear();
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
  std::unordered_set<std::string> seen_;
};

class CSetupHelper2 : public Thread::CThread {
 public:
  // Opens the setup-information file in the user's application-data folder.
  CSetupHelper2();
  // The same with the setup-information file in another folder (tests).
  explicit CSetupHelper2(const std::string& setupInformationDirectory);
  ~CSetupHelper2() override;

  // The copy pass, on the worker thread.
  void ThreadProc() override;

  void SetOwnerWindow(Platform::WindowHandle window);
  void SetAppName(const std::string& name);
  // One trailing backslash (not the second byte of a double-byte character)
  // is dropped.
  void SetSourceDirectory(const std::string& path);
  void SetInstallDirectory(const std::string& path);
  void AddFile(const std::string& relativePath);
  void AddFileFrom(const std::string& name, const std::string& folder);
  void SetTotalSize(std::uint64_t bytes);
  // On by default: every copied file is on stable storage before the
  // records are written (written through where the system's file-system
  // sync does not cover it, else by that sync in MakeCopyDurable). Off only
  // for measuring what that costs.
  void SetWriteThrough(bool on);
  // The journal every change of the destination and the records is noted in
  // (the installation's, begun in its folder); without one, a journal in
  // memory serves the rollback. Not owned.
  void SetJournal(CInstallJournal* journal);
  // The manifest each copied file is checked against while it is read (its
  // size and the CRC-32 of the bytes read): a file it does not list or whose
  // bytes differ gets a box naming it and the copy aborts. Null (the
  // default): no check. Not owned.
  void SetManifest(const CDistributionManifest* manifest);

  // Builds the uninstall lists and starts the copy thread; whether the
  // thread was created.
  bool Start();
  bool IsFinished();
  bool IsAborted();
  std::string GetCurrentFile();
  std::uint64_t GetCopiedSize();
  std::uint64_t GetTotalSize();

  // Stops the copy and undoes every noted change, newest first: files the
  // installation made go, every original comes back as it was (bytes,
  // attributes, times), the records get their old bytes, the folders it made
  // go when empty. False when something could not be undone; the journal
  // then stays for the next start to finish.
  bool Cancel();
  // Puts the copied files (bytes and folder entries) on stable storage,
  // before the records are written: one sync per file system, then each
  // folder the pass made. False (last error set, the place in
  // GetFailedRecord) when the system reports that it could not.
  bool MakeCopyDurable();
  // The installation stands: marks the journal committed, then deletes the
  // kept originals and the journal. False (nothing committed, a rollback
  // still possible) when the mark could not be written.
  bool Commit();

  void AddUninstallFile(const std::string& path);
  bool AddUninstallDirectory(const std::string& path);
  // Copies of the uninstall lists, taken under the lock.
  std::vector<std::string> GetUninstallFiles();
  std::vector<std::string> GetUninstallDirectories();

  std::string MakeDestinationPath(const std::string& entry);
  std::string MakeSourcePath(const std::string& entry);

  bool CreateDesktopShortcut(const std::string& target, const std::string& name);
  void AddDesktopShortcutToUninstall(const std::string& name);
  bool CreateProgramsFolder(const std::string& name);
  bool CreateProgramsShortcut(const std::string& target, const std::string& name);
  void AddProgramsFolderToUninstall(const std::string& name);
  void AddProgramsShortcutToUninstall(const std::string& name);

  // Appends one block to the uninstall record beside the installation
  // folder, noted in the journal first. False (last error set, the file in
  // GetFailedRecord) when it could not be written whole.
  bool WriteUninstallRecord(const std::string& fileName);

  bool OpenSetupInformation();
  // Merges the record into a new setup-information file that replaces the
  // old one in one step, its old bytes kept for a rollback. False (last
  // error set, the file in GetFailedRecord) when it could not be written.
  bool WriteSetupInformation(const SetupInformationRecord& record);
  std::string GetSetupInformationFilePath() const;
  // The record file that the last failed write could not write.
  std::string GetFailedRecord();
  bool FindSetupInformation(const std::string& title, SetupInformationRecord& record);

  CSetupHelper2(const CSetupHelper2&) = delete;
  CSetupHelper2& operator=(const CSetupHelper2&) = delete;

 private:
  // What one file's copy came to.
  enum class Step { kDone, kRetry, kAbort };

  void Reset();
  // Makes room for a new destination file, noted in the journal first: a
  // file this copy has not written yet is moved aside, a missing one is
  // noted as created. In a folder this installation made, nothing of the
  // user's can be in the way, so no look is needed. False (last error set)
  // when that cannot be done.
  bool PrepareDestination(const std::string& destination, bool inNewFolder = false);
  // Creates a folder and every missing folder above it (not a drive),
  // each noted in the journal first; a folder made or found once in this
  // pass is not looked at again.
  bool MakeFolders(const std::string& folder);
  // The walk over the copy list, pair by pair.
  void CopyFiles();
  // One attempt at copying pair `index`; `size` is the source's size when done.
  Step CopyOne(std::size_t index, std::uint64_t base, std::vector<char>& buffer, std::uint64_t& size);
  // A refusal after a failed step: Retry, or Cancel (aborted, stop requested).
  Step RetryOrAbort(Platform::WindowHandle owner, const std::string& text, const char* caption);
  // A file that is not what the manifest lists: a box, then aborted.
  Step RefuseUnverified(Platform::WindowHandle owner, const char* text, const std::string& file);
  bool WriteSetupInformationFile(const std::string& path, const std::string& bytes, std::uint32_t attributes);

  Platform::WindowHandle ownerWindow_ = nullptr;
  std::string appName_;
  std::string sourceDirectory_;
  std::string installDirectory_;
  std::vector<std::string> copyList_;
  std::vector<std::string> sourceList_;
  std::uint64_t totalSize_ = 0;
  std::string currentFile_;
  std::string currentDestination_;
  // Published once per block; read by the main thread without the lock.
  std::atomic<std::uint64_t> copiedSize_{0};
  bool finished_ = false;
  bool aborted_ = false;
  bool writeThrough_ = true;
  CUniqueTextList uninstallFiles_;
  CUniqueTextList uninstallDirectories_;
  // Destinations this copy has prepared (noted as created, or the old file
  // moved aside): written again on Retry without a second move.
  std::unordered_set<std::string> written_;
  // Folders known to exist in this pass, and those of them it made.
  std::unordered_set<std::string> knownFolders_;
  std::unordered_set<std::string> newFolders_;
  CInstallJournal ownJournal_;
  CInstallJournal* journal_ = &ownJournal_;
  const CDistributionManifest* manifest_ = nullptr;
  std::string failedRecord_;
  std::string setupInformationDirectory_;
  File::CFileWin32 setupInformation_;
  Thread::CCriticalSection lock_;
};

}  // namespace Tsumiki::Base::Auxiliary
