#include "installer/completion_steps.h"

#include <cstdint>

#include "base/auxiliary/hidden_attribute.h"
#include "base/auxiliary/path_text.h"
#include "installer/copy_plan.h"
#include "platform/error_text.h"
#include "platform/file.h"

namespace Tsumiki::Installer {

namespace {

using Base::Auxiliary::CollapseBackslashes;
using Base::Auxiliary::CSetupHelper2;

// The program and uninstaller the shortcuts point to: the product's record
// after the merge (a base product's paths survive it); where that gives
// nothing, the destination joined with the program and uninstaller names.
void ShortcutTargets(CSetupHelper2& worker, const InstallerArguments& arguments, std::string& program,
                     std::string& uninstaller) {
  Base::Auxiliary::SetupInformationRecord found;
  if (worker.FindSetupInformation(arguments[kProductTitle], found)) {
    program = found.ExecutePath;
    uninstaller = found.UninstallPath;
  }
  const std::string& destination = arguments[kDestinationFolder];
  if (program.empty()) program = CollapseBackslashes(destination + "\\" + arguments[kProgramFileName]);
  if (uninstaller.empty()) uninstaller = CollapseBackslashes(destination + "\\" + arguments[kUninstallerName]);
}

void MakeShortcuts(CSetupHelper2& worker, const InstallerArguments& arguments) {
  const bool desktop = IsOn(arguments[kDesktopShortcutFlag]);
  const bool startMenu = IsOn(arguments[kStartMenuFlag]);
  // A title that is no single file name would put links outside their folders.
  if ((!desktop && !startMenu) || !IsUsableShortcutName(arguments[kProductTitle])) return;
  std::string program, uninstaller;
  ShortcutTargets(worker, arguments, program, uninstaller);
  const std::string& title = arguments[kProductTitle];
  if (desktop) {
    worker.CreateDesktopShortcut(program, title);
    worker.AddDesktopShortcutToUninstall(title);
  }
  if (startMenu) {
    const std::string folder = "KOMUGI";
    const std::string productFolder = "KOMUGI\\" + title;
    const std::string programLink = productFolder + "\\" + title;
    const std::string uninstallLink = programLink + "のアンインストール";
    worker.CreateProgramsFolder(folder);
    worker.CreateProgramsFolder(productFolder);
    worker.CreateProgramsShortcut(program, programLink);
    worker.CreateProgramsShortcut(uninstaller, uninstallLink);
    worker.AddProgramsFolderToUninstall(folder);
    worker.AddProgramsFolderToUninstall(productFolder);
    worker.AddProgramsShortcutToUninstall(programLink);
    worker.AddProgramsShortcutToUninstall(uninstallLink);
  }
}

// Hides the files on the list; false (last error set) with the one that
// could not be hidden.
bool HideFiles(const std::vector<std::string>& paths, std::string& failed) {
  for (const std::string& path : paths) {
    if (!Base::Auxiliary::AddHiddenAttribute(path)) {
      failed = path;
      return false;
    }
  }
  return true;
}

std::string FailureText(const std::string& file, const char* what) {
  return file + "\n" + what + "\n" + "WindowsError:" + Platform::SystemErrorText(Platform::GetLastError());
}

}  // namespace

bool CompleteInstallation(CSetupHelper2& worker, const InstallerArguments& arguments,
                          const std::vector<std::string>& hideList, std::string& failure) {
  Base::Auxiliary::SetupInformationRecord record;
  record.Title = arguments[kProductTitle];
  record.Directory = arguments[kDestinationFolder];
  // A new record stores 0; a record the base product wrote keeps its own
  // flag, which is not the installer's to change.
  record.Flag = false;
  record.KeepsExistingFlag = true;
  std::string hidden;
  if (!HideFiles(hideList, hidden)) {
    failure = FailureText(hidden, "ファイル属性の設定に失敗しました。[Error::SetFileAttributes]");
    return false;
  }
  // Commit order: the copied files are durable, then the records, then the
  // journal's commit mark; only then do the kept originals go.
  bool done = worker.MakeCopyDurable() && worker.WriteSetupInformation(record);
  if (done) {
    MakeShortcuts(worker, arguments);
    done = worker.WriteUninstallRecord("uninstall.ini") && worker.Commit();
  }
  if (!done) failure = FailureText(worker.GetFailedRecord(), "インストール記録の書き込みに失敗しました。");
  return done;
}

}  // namespace Tsumiki::Installer
