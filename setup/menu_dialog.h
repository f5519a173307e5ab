// The menu: add-on installation, web questionnaire and quit end it; the
// runtime installers and the read-me start while it stays open.
#pragma once

#include <string>
#include <utility>

#include "platform/dialog.h"

namespace Tsumiki::Setup {

// Results of the menu dialog.
enum : int {
  kMenuQuit = 0,
  kMenuAddOnInstall = 2,
  kMenuWebQuestionnaire = 6,
};

class MenuDialogProcedure : public Platform::DialogProcedure {
 public:
  // `dialogBitmap`: the picture file (init key DialogBitmap).
  explicit MenuDialogProcedure(std::string dialogBitmap) : dialogBitmap_(std::move(dialogBitmap)) {}
  ~MenuDialogProcedure() override;
  void OnInitialize(Platform::WindowHandle dialog) override;
  bool OnCommand(Platform::WindowHandle dialog, int control) override;

 private:
  void End(Platform::WindowHandle dialog, int result);

  std::string dialogBitmap_;
  Platform::BitmapHandle bitmap_ = nullptr;
};

// Shows the menu modally without an owner; its result, or -1 when it could
// not be shown.
int ShowMenuDialog(const std::string& dialogBitmap);

}  // namespace Tsumiki::Setup
