#include "installer/startup.h"

#include <cstdint>
#include <vector>

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/file/enum_filename.h"
#include "base/file/file.h"
#include "installer/input_checks.h"
#include "installer/installation_run.h"
#include "platform/dialog.h"
#include "platform/file.h"

namespace Tsumiki::Installer {

namespace {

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

// Whether the first source file can be written at its destination. A file
// the test creates is removed again, so a rollback finds the destination as
// it was.
bool TestWriteFirstFile(const std::string& source, const std::string& sourceFolder, const std::string& destination) {
  std::string relative = Base::Auxiliary::GetRelativePath(source, sourceFolder);
  std::string target = CollapseBackslashes(destination + "\\" + relative);
  std::string folder, file;
  Base::Auxiliary::SplitDirectoryFile(relative, folder, file);
  if (!folder.empty()) CreateDirectoryTree(destination + "\\" + folder);
  const bool existed = Platform::GetFileAttributes(target) != Platform::kInvalidAttributes;
  Base::File::CFile test;
  if (!test.Create(target, false)) return false;
  test.Close();
  if (!existed) Platform::DeleteFile(target);
  return true;
}

// Whether the destination can be written when there is no source file: a
// probe file under a name that is not taken is created and removed again.
bool TestWriteProbe(const std::string& destination) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string probe = CollapseBackslashes(destination + "\\" +
                                            Base::Auxiliary::FormatText("~installer_write_test%d.tmp", attempt));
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

  const std::string& destination = arguments[kDestinationFolder];
  if (!CreateDirectoryTree(destination)) {
    Relaunch(arguments);
    return 0;
  }
  const bool writable =
      files.empty() ? TestWriteProbe(destination) : TestWriteFirstFile(files[0], sourceFolder, destination);
  if (!writable) {
    Relaunch(arguments);
    return 0;
  }
  return RunInstallation(arguments, files, sourceFolder);
}

}  // namespace Tsumiki::Installer
