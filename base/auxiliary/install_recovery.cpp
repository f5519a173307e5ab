/*
 * Runs the install journal's recovery for an install folder and turns its outcome into a box for
 * the user. The recovery may act only in the places PlacesAnInstallationWrites lists: the record
 * files, the setup-information folder, the desktop and the start menu's programs folder. A
 * rollback or a completion is reported, and the caller may go on. A failure shows
 * ShowRollbackIncomplete's box, which names the journal file, and returns false.
 */
#include "base/auxiliary/install_recovery.h"

#include "base/auxiliary/install_journal.h"
#include "base/auxiliary/path_text.h"
#include "base/auxiliary/setup_information.h"
#include "base/auxiliary/shell_helpers.h"
#include "base/auxiliary/uninstall_record.h"
#include "base/file/registory.h"
#include "platform/shell.h"

namespace Tsumiki::Base::Auxiliary {

namespace {


// Every place an installation writes: a journal naming anything else is
// not ours to act on.
std::vector<std::string> PlacesAnInstallationWrites(const std::string& installDirectory) {
  // The uninstall record and the setup-information file come first. The three folders where the
  // helper creates files or links follow them.
  std::vector<std::string> places = InstallationRecordFiles(installDirectory);
  places.push_back(GetSetupInformationDirectory());
  places.push_back(File::GetDesktopPath());
  places.push_back(GetSpecialFolderPath(Platform::kCsidlPrograms));
  return places;
}

}  // namespace

std::vector<std::string> InstallationRecordFiles(const std::string& installDirectory) {
  std::vector<std::string> records{GetUninstallRecordPath(installDirectory, "uninstall.ini")};
  const std::string information = GetSetupInformationPath();
  // The setup-information file is listed only when its path is known, so an empty path never
  // becomes a record.
  if (!information.empty()) records.push_back(information);
  return records;
}

void ShowRollbackIncomplete(const std::string& installDirectory, Platform::WindowHandle owner) {
  Platform::MessageBox(owner,
                       "中断されたインストールを元に戻せませんでした。\n" + CInstallJournal::PathIn(installDirectory) +
                           "\nファイルを確認してから、再度インストールを試みてください。",
                       "エラー", Platform::kMbIconError);
}

bool RecoverInterruptedInstallation(const std::string& installDirectory, Platform::WindowHandle owner) {
  // With no install folder there is no journal to look for, so going on is allowed.
  if (installDirectory.empty()) return true;
  switch (CInstallJournal::Recover(installDirectory, PlacesAnInstallationWrites(installDirectory))) {
    case CInstallJournal::Outcome::kNothing: return true;
    case CInstallJournal::Outcome::kRolledBack:
      Platform::MessageBox(owner, "前回のインストールが中断されていたため、インストール前の状態に戻しました。", "確認",
                           Platform::kMbIconInformation);
      return true;
    case CInstallJournal::Outcome::kCompleted:
      Platform::MessageBox(owner, "前回のインストールの後処理が中断されていたため、その処理を完了しました。", "確認",
                           Platform::kMbIconInformation);
      return true;
    case CInstallJournal::Outcome::kFailed: break;
  }
  // Only kFailed leaves the switch without returning, so this box always means the journal could
  // not be finished.
  ShowRollbackIncomplete(installDirectory, owner);
  return false;
}

}  // namespace Tsumiki::Base::Auxiliary
