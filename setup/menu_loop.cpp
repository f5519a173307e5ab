/*
 * Drives the menu road as a small state machine: each loop pass shows one modal dialog for the
 * current Step and picks the next Step from its result, until kExit. The edition and destination
 * dialogs work on the caller's SetupValues, so values chosen or re-read in one step are seen by
 * the next. Any result other than a step's forward or back value ends the road.
 */
#include "setup/menu_loop.h"

#include "base/appframe/app_initializer.h"
#include "base/auxiliary/shell_helpers.h"
#include "platform/dialog.h"
#include "platform/end_request.h"
#include "setup/confirmation.h"
#include "setup/destination_dialog.h"
#include "setup/dialog_ids.h"
#include "setup/edition_dialog.h"
#include "setup/menu_dialog.h"
#include "setup/value_checks.h"

namespace Tsumiki::Setup {

namespace {

enum class Step { kMenu, kEdition, kDestination, kExit };

// Only the add-on result moves on. The questionnaire result opens its shortcut and then ends
// setup, and quit, -1 from a dialog that could not be shown, or any other value ends it directly.
Step AfterMenu(int result) {
  if (result == kMenuAddOnInstall) return Step::kEdition;
  if (result == kMenuWebQuestionnaire) Base::Auxiliary::ShellOpen(nullptr, "gamedata\\webアンケート.url", "open");
  return Step::kExit;
}

}  // namespace

void RunMenuLoop(const Base::AppFrame::CInitializerScript& script, SetupValues& values) {
  // The edition choices stay for the whole run.
  EditionChoice choices[2];
  const Platform::InstanceHandle instance = Base::AppFrame::CAppInitializer::GetInstanceHandle();
  Step step = Step::kMenu;
  while (step != Step::kExit) {
    switch (step) {
      case Step::kMenu:
        // The picture name is taken from the script on every pass, not from values.
        step = AfterMenu(ShowMenuDialog(script.GetString("DialogBitmap")));
        break;
      case Step::kEdition: {
        EditionDialogProcedure procedure(values, choices);
        const std::intptr_t result = Platform::DialogBox(instance, IDD_EDITION, nullptr, &procedure);
        // A high or low edition re-reads the script values; if one no longer fits 263 bytes, setup
        // ends rather than continuing.
        if (result == kEditionHigh || result == kEditionLow)
          step = RereadSetupValues(script, values) ? Step::kDestination : Step::kExit;
        else
          step = result == kEditionBack ? Step::kMenu : Step::kExit;
        break;
      }
      case Step::kDestination: {
        DestinationDialogProcedure procedure(values);
        const std::intptr_t result = Platform::DialogBox(instance, IDD_DESTINATION, nullptr, &procedure);
        // After the installer ran, or after a refusal box, the road goes back to the menu so
        // another edition can be installed.
        if (result == kDestinationStart) {
          const std::string installerPath = InstallerPath(script);
          if (!RefuseUnquotableValues(installerPath, values))
            RunInstaller(InstallerCommandLineB(installerPath, values));
          // Asked to end while installer ran: it was passed on, and setup ends too.
          step = Platform::IsEndRequested() ? Step::kExit : Step::kMenu;
        } else {
          step = result == kDestinationBack ? Step::kMenu : Step::kExit;
        }
        break;
      }
      case Step::kExit:
        break;
    }
  }
}

}  // namespace Tsumiki::Setup
