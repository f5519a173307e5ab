// The setup's entry point: one instance, the game not running, the base
// product located, then installer after the user's confirmation (or the menu
// road when no box can be shown).
#include "base/appframe/app_initializer.h"
#include "base/auxiliary/install_recovery.h"
#include "base/thread/mutex.h"
#include "base/thread/single_app.h"
#include "platform/dialog.h"
#include "platform/entry.h"
#include "setup/confirmation.h"
#include "setup/dialog_templates.h"
#include "setup/locate_base_product.h"
#include "setup/menu_loop.h"
#include "setup/setup_values.h"

namespace {

using namespace Tsumiki;

void RunSetup() {
  Base::AppFrame::CSingleApp singleApp;
  if (!singleApp.IsFirstInstance()) return;
  const Base::AppFrame::CInitializerScript& script = Base::AppFrame::CAppInitializer::GetInitScript();
  // Held until setup ends, also while installer runs.
  Base::Thread::CMutex gameMutex;
  if (gameMutex.Create(script.GetString("AppName")) != 1) {
    Platform::MessageBox(nullptr, "ゲーム起動中のため、セットアップが実行できません。\nゲームを終了させてください。",
                         "エラー", Platform::kMbOk | Platform::kMbIconError);
    return;
  }
  Setup::SetupValues values;
  // Values that do not fit are refused like a base product that is not there.
  if (!Setup::ReadSetupValues(script, values) || !Setup::LocateBaseProduct(values)) {
    Platform::MessageBox(nullptr,
                         script.GetString("AppName") + "\nのインストールが確認できないため\n追加インストールすることができません",
                         "エラー", Platform::kMbOk | Platform::kMbIconError);
    return;
  }
  // An installation into the base product's folder that was interrupted is
  // finished before anything is asked.
  if (!Base::Auxiliary::RecoverInterruptedInstallation(values.destination, nullptr)) return;
  if (Setup::Confirm(script, values) == Setup::ConfirmationAnswer::kNotShown) Setup::RunMenuLoop(script, values);
}

}  // namespace

int ProgramMain(Tsumiki::Platform::InstanceHandle instance, Tsumiki::Platform::InstanceHandle previousInstance,
                char* commandLine, int showCommand) {
  Tsumiki::Platform::RegisterDialogTemplates(SetupDialogTemplates());
  Tsumiki::Base::AppFrame::CAppInitializer initializer(instance, previousInstance, commandLine, showCommand);
  RunSetup();
  return 0;
}
