/*
 * Decides, for each edition of the base product, what the edition dialog shows and whether that
 * edition may be chosen, then turns the user's pick into the setup values. OnInitialize evaluates
 * both editions through one helper, fills their status texts and buttons, and stores each enabled
 * choice in the caller's array. OnCommand reads that array back by button.
 */
#include "setup/edition_dialog.h"

#include <memory>

#include "platform/path_query.h"
#include "setup/dialog_ids.h"

namespace Tsumiki::Setup {

const Edition& HighResolutionEdition() {
  // Built once on the first call; every call returns the same object.
  static const Edition edition{"ミナモVC版(高解像度版)", "ミナモ(高解像度版)", IDC_HIGH_STATUS, IDC_HIGH_CHOOSE};
  return edition;
}

const Edition& LowResolutionEdition() {
  static const Edition edition{"ミナモVC版(低解像度版)", "ミナモ(低解像度版)", IDC_LOW_STATUS, IDC_LOW_CHOOSE};
  return edition;
}

EditionState EvaluateEdition(const Edition& edition, Base::Auxiliary::CSetupHelper2& helper) {
  EditionState state;
  Base::Auxiliary::SetupInformationRecord record;
  // The checks run in order and the first that matches decides: the add-on's own record, a missing
  // base record, then a voice2.pak already in the folder.
  if (helper.FindSetupInformation(edition.addOnRecord, record)) {
    state.status = "すでにVC版がインストールされています";
    return state;
  }
  if (!helper.FindSetupInformation(edition.baseRecord, record)) {
    state.status = "インストールされていません";
    return state;
  }
  const std::string& folder = record.Directory;
  if (Platform::PathFileExists(folder + "\\voice2.pak")) {
    state.status = "すでに追加されています";
    return state;
  }
  state.status = folder;
  // A folder that does not fit the destination is shown but cannot be taken.
  state.enabled = FitsSetupValue(folder);
  if (state.enabled) state.choice = {edition.baseRecord, folder};
  return state;
}

void EditionDialogProcedure::OnInitialize(Platform::WindowHandle dialog) {
  // The helper holds the setup-information file only while the dialog starts.
  std::unique_ptr<Base::Auxiliary::CSetupHelper2> helper =
      informationFolder_.empty() ? std::make_unique<Base::Auxiliary::CSetupHelper2>()
                                 : std::make_unique<Base::Auxiliary::CSetupHelper2>(informationFolder_);
  const Edition* editions[2] = {&HighResolutionEdition(), &LowResolutionEdition()};
  for (int i = 0; i < 2; ++i) {
    const EditionState state = EvaluateEdition(*editions[i], *helper);
    Platform::SetItemText(dialog, editions[i]->statusControl, state.status);
    Platform::EnableItem(dialog, editions[i]->button, state.enabled);
    // A disabled edition leaves its slot of choices_ as it was.
    if (state.enabled) choices_[i] = state.choice;
  }
}

bool EditionDialogProcedure::OnCommand(Platform::WindowHandle dialog, int control) {
  switch (control) {
    case IDC_HIGH_CHOOSE:
    case IDC_LOW_CHOOSE: {
      // The slot was filled in OnInitialize for each button it enabled, so an enabled button finds
      // its record name and folder here.
      const EditionChoice& choice = choices_[control == IDC_HIGH_CHOOSE ? 0 : 1];
      values_.applicationName = choice.recordName;
      values_.destination = choice.folder;
      Platform::EndDialog(dialog, control == IDC_HIGH_CHOOSE ? kEditionHigh : kEditionLow);
      return true;
    }
    case IDC_EDITION_BACK:
      Platform::EndDialog(dialog, kEditionBack);
      return true;
    case 2:
      Platform::EndDialog(dialog, kEditionClosed);
      return true;
    default:
      return false;
  }
}

}  // namespace Tsumiki::Setup
