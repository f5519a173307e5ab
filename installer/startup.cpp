#include "installer/startup.h"

#include <cstdint>
#include <vector>

#include "base/auxiliary/install_journal.h"
#include "base/auxiliary/install_recovery.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/file/enum_filename.h"
#include "base/file/file.h"
#include "installer/input_checks.h"
#include "installer/installation_run.h"
#include "platform/dialog.h"
#include "platform/end_request.h"
#include "platform/file.h"

namespace Tsumiki::Installer {

namespace {

using Base::Auxiliary::CInstallJournal;
using Base::Auxiliary::CollapseBackslashes;
using Base::Auxiliary::CreateDirectoryTree;

// Starts this program again through the shell's elevation verb with the
// count raised, and waits for it; the outcome is not ours to know.
void Relaunch(const InstallerArguments& arguments) {
  Base::Auxiliary::RunProgramAs(Base::Auxiliary::GetModulePath(), true, "", BuildRelaunchParameters(arguments));
}

std::vector<std::string> ListedFiles(const Base::File::CEnumFilename& listing) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < listing.GetCount(); ++i) files.push_back(listing.Get(i));
  return files;
}

// Whether the first source file can be written at its destination. Folders
// and a file the test creates are noted in the journal; the file goes again
// at once, so a rollback finds the destination as it was.
bool TestWriteFirstFile(CInstallJournal& journal, const std::string& source, const std::string& sourceFolder,
                        const std::string& destination) {
  std::string relative = Base::Auxiliary::GetRelativePath(source, sourceFolder);
  std::string target = CollapseBackslashes(destination + "\\" + relative);
  std::string folder, file;
  Base::Auxiliary::SplitDirectoryFile(relative, folder, file);
  if (!folder.empty() && !Base::Auxiliary::CreateFoldersNoted(journal, CollapseBackslashes(destination + "\\" + folder)))
    return false;
  const bool existed = Platform::GetFileAttributes(target) != Platform::kInvalidAttributes;
  if (!existed && !journal.NoteFileCreated(target)) return false;
  Base::File::CFile test;
  if (!test.Create(target, false)) return false;
  test.Close();
  if (!existed) Platform::DeleteFile(target);
  return true;
}

// Whether the destination can be written when there is no source file: a
// probe file under a name that is not taken is created and removed again.
bool TestWriteProbe(CInstallJournal& journal, const std::string& destination) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string probe = CollapseBackslashes(destination + "\\" +
                                            Base::Auxiliary::FormatText("~installer_write_test%d.tmp", attempt));
    if (Platform::GetFileAttributes(probe) != Platform::kInvalidAttributes) continue;
    if (!journal.NoteFileCreated(probe)) return false;
    Platform::Handle handle = Platform::CreateFile(probe, Platform::kGenericRead | Platform::kGenericWrite,
                                                   Platform::kShareNone, Platform::kCreateNew, 0);
    if (handle) {
      Platform::CloseFile(handle);
      Platform::DeleteFile(probe);
      return true;
    }
    if (Platform::GetLastError() != Platform::kErrorFileExists) return false;
  }
  return false;
}

// Removes folders made for a journal that could not be begun, deepest first.
void RemoveFolders(const std::vector<std::string>& outermostFirst) {
  for (auto folder = outermostFirst.rbegin(); folder != outermostFirst.rend(); ++folder)
    Platform::RemoveDirectory(*folder);
}

// The elevated instance's work: the destination made and tested under a
// journal, then the run. Every way out leaves it committed or rolled back.
int InstallUnderJournal(const InstallerArguments& arguments, const std::vector<std::string>& files,
                        const std::string& sourceFolder) {
  const std::string& destination = arguments[kDestinationFolder];
  const std::vector<std::string> created = Base::Auxiliary::MissingFolders(destination);
  if (!CreateDirectoryTree(destination)) {
    Relaunch(arguments);
    return 0;
  }
  CInstallJournal journal;
  if (!journal.Begin(destination, created, Base::Auxiliary::InstallationRecordFiles(destination))) {
    RemoveFolders(created);
    Relaunch(arguments);
    return 0;
  }
  const bool writable = files.empty() ? TestWriteProbe(journal, destination)
                                      : TestWriteFirstFile(journal, files[0], sourceFolder, destination);
  // Asked to end before the copy: the write test is undone, no further
  // instance starts.
  if (Platform::IsEndRequested()) {
    if (!journal.RollBack()) Base::Auxiliary::ShowRollbackIncomplete(destination, nullptr);
    return 0;
  }
  if (!writable) {
    if (!journal.RollBack()) {
      Base::Auxiliary::ShowRollbackIncomplete(destination, nullptr);
      return 0;
    }
    Relaunch(arguments);
    return 0;
  }
  RunInstallation(arguments, files, sourceFolder, journal);
  // A run that neither committed nor rolled back (it ended early) is undone.
  if (journal.IsBegun() && !journal.IsSettled() && !journal.RollBack())
    Base::Auxiliary::ShowRollbackIncomplete(destination, nullptr);
  return 0;
}

}  // namespace

int RunStartup(const InstallerArguments& arguments) {
  if (HasMissingValue(arguments)) {
    Platform::MessageBox(nullptr, "Setup.exeより起動してください。", "エラー", Platform::kMbIconError);
    return 0;
  }

  // Values and a source that cannot be installed are refused before the
  // destination is created or anything is copied.
  if (RefuseWithBox(ArgumentRefusal(arguments))) return 0;
  const std::string sourceFolder = Base::Auxiliary::FullPath(arguments[kSourceFolder]);
  Base::File::CEnumFilename listing;
  // An empty source would search the root of the current drive.
  if (!sourceFolder.empty()) listing.Enumerate(sourceFolder, "*.*", true);
  if (RefuseWithBox(SourceRefusal(arguments, sourceFolder, listing))) return 0;
  const std::vector<std::string> files = ListedFiles(listing);

  if (!IsRelaunchCountAccepted(ReadNumber(arguments[kRelaunchCount]))) {
    Platform::MessageBox(nullptr, "インストールエラー", "再起呼び出し失敗", Platform::kMbOk);
    return 0;
  }

  if (arguments[kStartMode] != "t") {
    Relaunch(arguments);
    return 0;
  }

  // From here this instance changes the destination, so the system's
  // request to end it is held: before the run it ends after undoing the
  // write test, during the copy the run rolls back, and completion steps
  // under way are finished.
  Platform::EndRequestHold hold;
  // An installation here that was interrupted is finished first.
  if (!Base::Auxiliary::RecoverInterruptedInstallation(arguments[kDestinationFolder], nullptr)) return 0;
  return InstallUnderJournal(arguments, files, sourceFolder);
}

}  // namespace Tsumiki::Installer
