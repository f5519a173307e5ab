#include "installer/command_line.h"

#include "base/appframe/app_initializer.h"
#include "base/auxiliary/path_text.h"

namespace Tsumiki::Installer {

InstallerArguments ReadInstallerArguments() {
  InstallerArguments arguments;
  for (int i = 0; i < kArgumentCount; ++i)
    arguments[i] = Base::AppFrame::CAppInitializer::GetArgument(static_cast<unsigned>(i));
  return arguments;
}

int ReadNumber(const std::string& text) { return Base::Auxiliary::TextToInt(text); }

bool HasMissingValue(const InstallerArguments& arguments) {
  if (arguments[kStartMode] == "n") return false;
  for (int i = kDialogStyle; i <= kStartMenuFlag; ++i)
    if (arguments[i].empty()) return true;
  return false;
}

bool IsRelaunchCountAccepted(int count) { return count <= 9 || count == 50; }

std::string BuildRelaunchParameters(const InstallerArguments& arguments) {
  std::string parameters;
  auto quoted = [&parameters](const std::string& value) { parameters += "\"" + value + "\" "; };
  for (int i = kDialogStyle; i <= kStartMenuFlag; ++i) quoted(arguments[i]);
  quoted("t");
  // The count is one past what this instance received; a count at the top of
  // the int range wraps like the 32-bit arithmetic it stands for.
  quoted(std::to_string(static_cast<int>(static_cast<unsigned>(ReadNumber(arguments[kRelaunchCount])) + 1u)));
  quoted(arguments[kBaseLocationKind]);
  return parameters;
}

}  // namespace Tsumiki::Installer
