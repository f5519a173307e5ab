/*
 * Checks each value that travels quoted on the installer's command line, in a fixed order starting
 * with the installer path. It builds the refusal text for the first value that fails.
 * RefuseUnquotableValues shows that text in an error box, and the menu loop skips the installer
 * when it returns true.
 */
#include "setup/value_checks.h"

#include "base/auxiliary/quoted_value.h"
#include "platform/dialog.h"
#include "setup/messages.h"

namespace Tsumiki::Setup {

std::string UnquotableValueRefusal(const std::string& installerPath, const SetupValues& values) {
  struct Value {
    const char* label;
    const std::string& text;
  };
  const Value quoted[] = {
      {Messages::kInstallerPathLabel, installerPath},     {Messages::kApplicationNameLabel, values.applicationName},
      {Messages::kDataFolderLabel, values.dataFolder},    {Messages::kDestinationLabel, values.destination},
      {Messages::kGameProgramLabel, values.gameProgram},  {Messages::kUninstallerLabel, values.uninstaller},
  };
  for (const Value& value : quoted) {
    if (Base::Auxiliary::IsQuotableValue(value.text)) continue;
    // For example, a destination holding a quote gives its label, the reason, a line feed and the
    // folder with control characters stripped by WithoutControlCharacters.
    return value.label + std::string(Messages::kUnquotableValue) + "\n" +
           Base::Auxiliary::WithoutControlCharacters(value.text);
  }
  return std::string();
}

bool RefuseUnquotableValues(const std::string& installerPath, const SetupValues& values) {
  const std::string refusal = UnquotableValueRefusal(installerPath, values);
  // Empty means every value passed, so no box is shown.
  if (refusal.empty()) return false;
  Platform::MessageBox(nullptr, refusal, Messages::kRefusalCaption, Platform::kMbOk | Platform::kMbIconError);
  return true;
}

}  // namespace Tsumiki::Setup
