#include "installer/installation_run.h"

#include <cstdint>
#include <optional>

#include "base/appframe/app_initializer.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/setup_helper2.h"
#include "base/file/find_file.h"
#include "installer/completion_dialog.h"
#include "installer/copy_plan.h"
#include "installer/dialog_ids.h"
#include "installer/pictures.h"
#include "installer/progress_dialog.h"
#include "installer/progress_figures.h"
#include "installer/run_cancel.h"
#include "platform/file.h"
#include "platform/find.h"

namespace Tsumiki::Installer {

namespace {

using Base::AppFrame::CAppInitializer;
using Base::Auxiliary::CollapseBackslashes;
using Base::Auxiliary::CSetupHelper2;
using Base::Auxiliary::FormatText;

constexpr std::uint32_t kPollMilliseconds = 10;
constexpr std::uint32_t kFileAttributeHidden = 0x2;

std::uint64_t SizeOf(const Platform::FindData& data) {
  return (static_cast<std::uint64_t>(data.sizeHigh) << 32) | data.sizeLow;
}

// What the dialog shows; touched only when a figure changes.
struct ProgressView {
  Platform::WindowHandle dialog = nullptr;
  PictureTable pictures;
  Platform::BitmapHandle currentPicture = nullptr;
  int shownTenths = 0;
  std::string shownFile;

  void SetStatus(const std::string& text) { Platform::SetItemText(dialog, IDC_STATUS, text); }

  void ShowPicture(Platform::BitmapHandle bitmap) {
    currentPicture = bitmap;
    Platform::SetItemImage(dialog, IDC_PICTURE, bitmap);
  }

  void Update(CSetupHelper2& worker) {
    std::string folder, file;
    Base::Auxiliary::SplitDirectoryFile(worker.GetCurrentFile(), folder, file);
    if (file != shownFile) {
      shownFile = file;
      SetStatus(FormatText("コピー中：%s", file.c_str()));
    }
    int tenths = ProgressTenths(worker.GetCopiedSize(), worker.GetTotalSize());
    if (tenths == shownTenths) return;
    shownTenths = tenths;
    Platform::SetItemText(dialog, IDC_PERCENT, PercentText(tenths));
    Platform::SetProgressPosition(dialog, IDC_PROGRESS, tenths);
    Platform::BitmapHandle chosen = pictures.Choose(tenths / 10);
    if (chosen && chosen != currentPicture) ShowPicture(chosen);
  }
};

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

void HideFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::uint32_t attributes = Platform::GetFileAttributes(path);
    if (attributes == Platform::kInvalidAttributes) continue;
    Platform::SetFileAttributes(path, attributes | kFileAttributeHidden);
  }
}

}  // namespace

int RunInstallation(const InstallerArguments& arguments, const std::vector<std::string>& sourceFiles,
                    const std::string& sourceFolder) {
  CSetupHelper2 worker;
  ProgressView view;
  const bool withPictures = IsOn(arguments[kDialogStyle]);

  ProgressDialogProcedure procedure;
  view.dialog = Platform::CreateDialog(CAppInitializer::GetInstanceHandle(),
                                       withPictures ? IDD_PROGRESS_PICTURE : IDD_PROGRESS_PLAIN, nullptr, &procedure);
  Platform::SetProgressRange(view.dialog, IDC_PROGRESS, 0, 1000);
  view.SetStatus("インストール初期処理");
  Platform::EnableItem(view.dialog, IDC_CANCEL_BUTTON, false);
  Platform::SetCaption(view.dialog, FormatText("%s インストール", arguments[kProductTitle].c_str()));
  Platform::ShowDialog(view.dialog);
  view.SetStatus("インストールサイズ計算中");
  PumpProgressMessages(view.dialog);

  if (withPictures) {
    const auto& script = CAppInitializer::GetInitScript();
    view.pictures.Load([&script](const std::string& key) { return script.GetString(key); },
                       [&script](const std::string& key) { return script.GetInt(key); },
                       [](const std::string& path) { return Platform::LoadBitmapFile(path); });
    view.ShowPicture(view.pictures.Slot(0).bitmap);
  }
  view.SetStatus("インストールサイズ計算中");
  PumpProgressMessages(view.dialog);

  const std::string& destination = arguments[kDestinationFolder];
  worker.SetOwnerWindow(view.dialog);
  worker.SetAppName(arguments[kProductTitle]);
  worker.SetSourceDirectory(arguments[kSourceFolder]);
  worker.SetInstallDirectory(destination);

  std::uint64_t total = 0;
  std::vector<std::string> hideList;
  for (const std::string& source : sourceFiles) {
    Platform::FindData data;
    Base::File::CFindFile find;
    if (!find.Find(source, data)) {
      Platform::MessageBox(view.dialog, "ファイル情報の取得ができません。", "エラー", Platform::kMbIconError);
      return 0;
    }
    total += SizeOf(data);
    std::string relative = Base::Auxiliary::GetRelativePath(source, sourceFolder);
    worker.AddFile(relative);
    std::string target = CollapseBackslashes(destination + "\\" + relative);
    if (IsHiddenAfterCopy(relative, target)) hideList.push_back(target);
  }

  if (std::optional<std::string> variant = VariantFolder(arguments[kSourceFolder], arguments[kBaseLocationKind])) {
    const std::string& name = arguments[kProgramFileName];
    Platform::FindData data;
    Base::File::CFindFile find;
    if (!name.empty() && find.Find(CollapseBackslashes(*variant + "\\" + name), data)) {
      worker.AddFileFrom(name, *variant);
      total += SizeOf(data);
    }
  }

  worker.SetTotalSize(total);
  view.SetStatus("インストール中");
  // A copy thread that could not be created would never finish: roll back.
  const bool started = worker.Start();
  Platform::EnableItem(view.dialog, IDC_CANCEL_BUTTON, true);

  while (started && !worker.IsFinished() && !worker.IsAborted() && !IsRunCancelled()) {
    view.Update(worker);
    PumpProgressMessages(view.dialog);
    Platform::Sleep(kPollMilliseconds);
  }

  if (!started || worker.IsAborted() || IsRunCancelled()) {
    view.SetStatus("キャンセル処理");
    PumpProgressMessages(view.dialog);
    worker.Cancel();
    Platform::Sleep(500);
    Platform::DestroyDialog(view.dialog);
    view.pictures.Release();
    return 0;
  }

  Platform::SetProgressPosition(view.dialog, IDC_PROGRESS, 1000);
  view.SetStatus("インストール後処理");
  PumpProgressMessages(view.dialog);
  // The copy stands: the overwritten files kept aside for a rollback go.
  worker.CommitBackups();

  Base::Auxiliary::SetupInformationRecord record;
  record.Title = arguments[kProductTitle];
  record.Directory = destination;
  record.Flag = false;
  HideFiles(hideList);
  worker.WriteSetupInformation(record);
  MakeShortcuts(worker, arguments);
  worker.WriteUninstallRecord("uninstall.ini");
  Platform::Sleep(1000);
  Platform::DestroyDialog(view.dialog);

  if (IsOn(CAppInitializer::GetArgument(kDialogStyle))) {
    ShowCompletionDialog(CAppInitializer::GetInstanceHandle());
  } else {
    Platform::MessageBox(nullptr, "インストールが正常に終了しました。", "正常終了", Platform::kMbIconInformation);
  }
  view.pictures.Release();
  return 0;
}

}  // namespace Tsumiki::Installer
