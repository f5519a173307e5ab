/*
 * Drives one elevated installation to a committed or rolled-back end. It shows a progress dialog,
 * sums sizes and queues each source file plus an optional variant program on a CSetupHelper2
 * worker, checks that list against any manifest, then starts the worker's copy thread and polls it
 * here, pumping dialog messages between polls. ProgressView remembers what the dialog shows so it
 * is repainted only on change; ViewCleanup destroys the dialog and frees the pictures on every
 * return. Each failure or cancel calls the worker's Cancel.
 */
#include "installer/installation_run.h"

#include <cstdint>
#include <optional>

#include "base/appframe/app_initializer.h"
#include "base/auxiliary/install_recovery.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/setup_helper2.h"
#include "base/file/find_file.h"
#include "installer/completion_dialog.h"
#include "installer/completion_steps.h"
#include "installer/copy_plan.h"
#include "installer/dialog_ids.h"
#include "installer/manifest_check.h"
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

std::uint64_t SizeOf(const Platform::FindData& data) {
  // The size comes as two 32-bit halves; high 1 and low 0 give 4294967296 bytes.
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
    // Only the file name is compared and shown, so a change of folder alone does not rewrite the
    // status.
    if (file != shownFile) {
      shownFile = file;
      SetStatus(FormatText("コピー中：%s", file.c_str()));
    }
    int tenths = ProgressTenths(worker.GetCopiedSize(), worker.GetTotalSize());
    if (tenths == shownTenths) return;
    shownTenths = tenths;
    Platform::SetItemText(dialog, IDC_PERCENT, PercentText(tenths));
    Platform::SetProgressPosition(dialog, IDC_PROGRESS, tenths);
    // The picture slot is chosen by whole percent (tenths 537 gives slot 53); a null choice or the
    // picture already shown keeps the current one.
    Platform::BitmapHandle chosen = pictures.Choose(tenths / 10);
    if (chosen && chosen != currentPicture) ShowPicture(chosen);
  }
};

// Destroys the progress dialog and frees the pictures on every way out.
class ViewCleanup {
 public:
  explicit ViewCleanup(ProgressView& view) : view_(view) {}
  ~ViewCleanup() {
    CloseDialog();
    view_.pictures.Release();
  }
  ViewCleanup(const ViewCleanup&) = delete;
  ViewCleanup& operator=(const ViewCleanup&) = delete;
  void CloseDialog() {
    if (view_.dialog) Platform::DestroyDialog(view_.dialog);
    // Clearing the handle lets CloseDialog run early and again from the destructor without
    // destroying the dialog twice.
    view_.dialog = nullptr;
  }

 private:
  ProgressView& view_;
};

// The rollback branch: the worker stops and every noted change is undone.
void RollBack(ProgressView& view, CSetupHelper2& worker, const std::string& destination) {
  view.SetStatus("キャンセル処理");
  // Pumping before Cancel lets the new status paint before this thread is busy undoing; the 500 ms
  // sleep keeps it on screen.
  PumpProgressMessages(view.dialog);
  const bool whole = worker.Cancel();
  Platform::Sleep(500);
  if (!whole) Base::Auxiliary::ShowRollbackIncomplete(destination, view.dialog);
}

}  // namespace

int RunInstallation(const InstallerArguments& arguments, const std::vector<std::string>& sourceFiles,
                    const std::string& sourceFolder, Base::Auxiliary::CInstallJournal& journal) {
  // Outlives the worker, which reads it on its thread.
  Base::Auxiliary::CDistributionManifest manifest;
  CSetupHelper2 worker;
  worker.SetJournal(&journal);
  ProgressView view;
  ViewCleanup cleanup(view);
  const bool withPictures = IsOn(arguments[kDialogStyle]);

  ProgressDialogProcedure procedure;
  view.dialog = Platform::CreateDialog(CAppInitializer::GetInstanceHandle(),
                                       withPictures ? IDD_PROGRESS_PICTURE : IDD_PROGRESS_PLAIN, nullptr, &procedure);
  // A range of 0 to 1000 lets the bar move in tenths of a percent, the unit ProgressTenths
  // returns.
  Platform::SetProgressRange(view.dialog, IDC_PROGRESS, 0, 1000);
  view.SetStatus("インストール初期処理");
  // Cancel stays disabled through the setup passes and is enabled only once Start has been called.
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
      // Only the write test has touched the destination: undo it.
      worker.Cancel();
      return 0;
    }
    total += SizeOf(data);
    // Each file is queued by its path relative to the source; its destination path is built here
    // only to decide hiding, which CompleteInstallation applies after the copy.
    std::string relative = Base::Auxiliary::GetRelativePath(source, sourceFolder);
    worker.AddFile(relative);
    std::string target = CollapseBackslashes(destination + "\\" + relative);
    if (IsHiddenAfterCopy(relative, target)) hideList.push_back(target);
  }

  std::vector<std::string> copySources = sourceFiles;
  std::string variantFile;
  // The variant is looked for only when the source path holds "gamedata"; variantFile is set
  // whenever a program name is given, even if the file is missing, so the manifest check can
  // demand a listed variant.
  if (std::optional<std::string> variant = VariantFolder(arguments[kSourceFolder], arguments[kBaseLocationKind])) {
    const std::string& name = arguments[kProgramFileName];
    Platform::FindData data;
    Base::File::CFindFile find;
    if (!name.empty()) variantFile = Base::Auxiliary::FullPath(CollapseBackslashes(*variant + "\\" + name));
    if (!name.empty() && find.Find(CollapseBackslashes(*variant + "\\" + name), data)) {
      // Only a variant that exists is queued, adds to the total and joins the list the manifest
      // check sees.
      worker.AddFileFrom(name, *variant);
      total += SizeOf(data);
      copySources.push_back(variantFile);
    }
  }

  // A distribution with a manifest is copied only as it was published.
  const ManifestCheck check = CheckDistribution(Base::Auxiliary::GetModuleDirectory(), copySources, sourceFolder,
                                                variantFile, manifest);
  if (!check.refusal.empty()) {
    Platform::MessageBox(view.dialog, check.refusal, "エラー", Platform::kMbIconError);
    worker.Cancel();
    return 0;
  }
  if (check.present) worker.SetManifest(&manifest);

  worker.SetTotalSize(total);
  view.SetStatus("インストール中");
  // A copy thread that could not be created would never finish: roll back.
  const bool started = worker.Start();
  Platform::EnableItem(view.dialog, IDC_CANCEL_BUTTON, true);

  // A failed start skips the loop, so an unstarted worker is never polled; each pass updates the
  // view, pumps messages and sleeps 10 ms.
  while (started && !worker.IsFinished() && !worker.IsAborted() && !IsRunCancelled()) {
    view.Update(worker);
    PumpProgressMessages(view.dialog);
    Platform::Sleep(kPollMilliseconds);
  }

  // IsRunCancelled is tested again here, so a cancel that arrives as the copy finishes still rolls
  // back instead of completing.
  if (!started || worker.IsAborted() || IsRunCancelled()) {
    RollBack(view, worker, destination);
    return 0;
  }

  // Sets the bar full, since the last poll may have shown less than 1000.
  Platform::SetProgressPosition(view.dialog, IDC_PROGRESS, 1000);
  view.SetStatus("インストール後処理");
  PumpProgressMessages(view.dialog);
  std::string failure;
  if (!CompleteInstallation(worker, arguments, hideList, failure)) {
    Platform::MessageBox(view.dialog, failure, "エラー", Platform::kMbIconError);
    RollBack(view, worker, destination);
    return 0;
  }
  Platform::Sleep(1000);
  cleanup.CloseDialog();

  // The completion style is read again through CAppInitializer rather than from `arguments`.
  if (IsOn(CAppInitializer::GetArgument(kDialogStyle))) {
    ShowCompletionDialog(CAppInitializer::GetInstanceHandle());
  } else {
    Platform::MessageBox(nullptr, "インストールが正常に終了しました。", "正常終了", Platform::kMbIconInformation);
  }
  return 0;
}

}  // namespace Tsumiki::Installer
