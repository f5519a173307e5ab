// The progress dialog's cancel confirmation: only the "中止" command asks,
// only Yes sets the flag, and the flag stays set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/dialog_ids.h"
#include "installer/progress_dialog.h"
#include "platform/dialog.h"

namespace {

namespace Platform = Tsumiki::Platform;
using Tsumiki::Installer::IsCancelRequested;
using Tsumiki::Installer::ProgressDialogProcedure;

// One recorded message box call.
struct Asked {
  std::string text, caption;
  std::uint32_t style;
};
// asked collects the boxes asked during one step and is cleared before each step.
std::vector<Asked> asked;
// The value Answer returns, set from each step before OnCommand runs.
int nextAnswer = 0;

// Installed with SetMessageBoxAnswerer, so boxes land here; it records the call and returns
// nextAnswer.
int Answer(Platform::WindowHandle, const std::string& text, const std::string& caption, std::uint32_t style) {
  asked.push_back({text, caption, style});
  return nextAnswer;
}

// All steps share one procedure and run in order. Only IDC_CANCEL_BUTTON is handled, and it asks
// exactly once. An answer of kIdNo or 0 leaves IsCancelRequested as it was; only kIdYes sets it.
TEST(InstallerProgressDialog, CancelAsksAndOnlyYesSetsTheFlag) {
  struct Step {
    const char* name;
    int control;
    int answer;
    bool handled;
    bool asks;
    bool flagAfter;
  };
  // In order: the flag is process-wide and never cleared.
  const std::vector<Step> steps = {
      {"another control is not handled", IDC_PROGRESS, Platform::kIdYes, false, false, false},
      {"OK is not the cancel command", IDC_OK_BUTTON, Platform::kIdYes, false, false, false},
      {"No changes nothing", IDC_CANCEL_BUTTON, Platform::kIdNo, true, true, false},
      {"a box that cannot be shown changes nothing", IDC_CANCEL_BUTTON, 0, true, true, false},
      {"Yes sets the flag", IDC_CANCEL_BUTTON, Platform::kIdYes, true, true, true},
      {"a second Yes keeps it", IDC_CANCEL_BUTTON, Platform::kIdYes, true, true, true},
      {"No afterwards does not clear it", IDC_CANCEL_BUTTON, Platform::kIdNo, true, true, true},
  };
  Platform::SetMessageBoxAnswerer(Answer);
  ProgressDialogProcedure procedure;
  for (const Step& step : steps) {
    asked.clear();
    nextAnswer = step.answer;
    EXPECT_EQ(procedure.OnCommand(nullptr, step.control), step.handled) << step.name;
    ASSERT_EQ(asked.size(), step.asks ? 1u : 0u) << step.name;
    if (step.asks) {
      EXPECT_EQ(asked[0].text, "セットアップをキャンセルしますか？") << step.name;
      EXPECT_EQ(asked[0].caption, "確認") << step.name;
      EXPECT_EQ(asked[0].style, Platform::kMbYesNo | Platform::kMbIconInformation) << step.name;
    }
    EXPECT_EQ(IsCancelRequested(), step.flagAfter) << step.name;
  }
  // Removes the answerer so that later tests do not reach Answer.
  Platform::SetMessageBoxAnswerer(nullptr);
}

}  // namespace
