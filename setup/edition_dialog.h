// The edition choice: for the high- and the low-resolution edition of the
// base product, whether the add-on can go there, and the user's pick.
#pragma once

#include <string>
#include <utility>

#include "base/auxiliary/setup_helper2.h"
#include "platform/dialog.h"
#include "setup/setup_values.h"

namespace Tsumiki::Setup {

// Results of the edition dialog.
enum : int {
  kEditionClosed = 0,
  kEditionHigh = 1,
  kEditionLow = 2,
  kEditionBack = 4,
};

struct Edition {
  const char* addOnRecord;  // the add-on's own record, once installed
  const char* baseRecord;   // the base product's record of this edition
  int statusControl;
  int button;
};

const Edition& HighResolutionEdition();
const Edition& LowResolutionEdition();

// A base record's name and folder that the add-on may be installed to;
// empty until filled, never cleared.
struct EditionChoice {
  std::string recordName;
  std::string folder;
};

// What the dialog shows for one edition.
struct EditionState {
  std::string status;
  bool enabled = false;
  EditionChoice choice;  // filled only when enabled
};

// The add-on's own record disables the edition; else the base record's
// folder is offered unless it holds "\voice2.pak" already.
EditionState EvaluateEdition(const Edition& edition, Base::Auxiliary::CSetupHelper2& helper);

class EditionDialogProcedure : public Platform::DialogProcedure {
 public:
  // `informationFolder`: the setup-information file's folder (the user's
  // own when empty). The choices outlive the dialog.
  EditionDialogProcedure(SetupValues& values, EditionChoice (&choices)[2], std::string informationFolder = "")
      : values_(values), choices_(choices), informationFolder_(std::move(informationFolder)) {}
  void OnInitialize(Platform::WindowHandle dialog) override;
  bool OnCommand(Platform::WindowHandle dialog, int control) override;

 private:
  SetupValues& values_;
  EditionChoice (&choices_)[2];
  std::string informationFolder_;
};

}  // namespace Tsumiki::Setup
