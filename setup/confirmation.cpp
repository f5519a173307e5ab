/*
 * Builds the caption, the text and the installer command lines from the initializer script and the
 * setup values, and drives the Yes/No box. Confirm builds the caption once and shows the box. On
 * Yes it resolves the installer path, builds form A and runs it; on No it shows a closing message.
 */
#include "setup/confirmation.h"

#include <initializer_list>

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/shell_helpers.h"
#include "platform/dialog.h"
#include "setup/value_checks.h"

namespace Tsumiki::Setup {

namespace {

// Each value in double quotes, without escaping, joined by one space.
std::string QuotedTokens(std::initializer_list<std::string> tokens) {
  std::string line;
  for (const std::string& token : tokens) {
    if (!line.empty()) line += ' ';
    // For {"C:\x", "f"} the line is "C:\x" "f"; an empty token still gives a pair of quotes.
    line += '"' + token + '"';
  }
  return line;
}

const char* Flag(bool on) { return on ? "t" : "f"; }

}  // namespace

std::string ConfirmationCaption(const Base::AppFrame::CInitializerScript& script, const SetupValues& values) {
  return values.applicationName + script.GetString("Caption");
}

std::string ConfirmationText(const Base::AppFrame::CInitializerScript& script, const SetupValues& values) {
  // Message01 follows the name with no separator; a later message is added only when the script
  // gives it text.
  std::string text = values.applicationName + script.GetString("Message01");
  for (const char* key : {"Message02", "Message03", "Message04"}) {
    const std::string message = script.GetString(key);
    if (!message.empty()) text += "\r\n" + message;
  }
  return text;
}

std::string InstallerCommandLineA(const std::string& installerPath, const SetupValues& values) {
  // Form A has "f" as its second token and ends with the two option flags, a fixed "f", "0" and
  // the base location kind; form B has "t" there and stops after the two flags.
  return QuotedTokens({installerPath, "f", values.applicationName, values.dataFolder, values.destination,
                       values.gameProgram, values.uninstaller, Flag(values.optionA), Flag(values.optionB), "f", "0",
                       values.baseLocationKind});
}

std::string InstallerCommandLineB(const std::string& installerPath, const SetupValues& values) {
  return QuotedTokens({installerPath, "t", values.applicationName, values.dataFolder, values.destination,
                       values.gameProgram, values.uninstaller, Flag(values.optionA), Flag(values.optionB)});
}

std::string InstallerPath(const Base::AppFrame::CInitializerScript& script) {
  return Base::Auxiliary::FullPath(script.GetString("InstallExecute"));
}

void RunInstaller(const std::string& commandLine) { Base::Auxiliary::RunCommandLine(commandLine, true, ""); }

ConfirmationAnswer Confirm(const Base::AppFrame::CInitializerScript& script, const SetupValues& values) {
  const std::string caption = ConfirmationCaption(script, values);
  const int answer = Platform::MessageBox(nullptr, ConfirmationText(script, values), caption, Platform::kMbYesNo);
  if (answer == Platform::kIdYes) {
    const std::string installerPath = InstallerPath(script);
    // When RefuseUnquotableValues answers true the installer is not started, yet the result is
    // still kInstalled.
    if (!RefuseUnquotableValues(installerPath, values)) RunInstaller(InstallerCommandLineA(installerPath, values));
    return ConfirmationAnswer::kInstalled;
  }
  if (answer == Platform::kIdNo) {
    Platform::MessageBox(nullptr, "追加インストールせずに終了します", caption, Platform::kMbOk);
    return ConfirmationAnswer::kDeclined;
  }
  // Any other answer, such as a box that could not be shown, lets the caller fall back to the
  // menu.
  return ConfirmationAnswer::kNotShown;
}

}  // namespace Tsumiki::Setup
