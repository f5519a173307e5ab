// The Yes/No confirmation and the command lines that start installer.
#pragma once

#include <string>

#include "base/appframe/initializer_script.h"
#include "setup/setup_values.h"

namespace Tsumiki::Setup {

// The application name followed by `Caption`.
std::string ConfirmationCaption(const Base::AppFrame::CInitializerScript& script, const SetupValues& values);
// The application name, `Message01`, then "\r\n" and each of `Message02` to
// `Message04` that is not empty.
std::string ConfirmationText(const Base::AppFrame::CInitializerScript& script, const SetupValues& values);

// Twelve quoted tokens for the confirmed road (form A) and nine for the
// destination dialog's (form B); `installerPath` is token 0 as it is.
std::string InstallerCommandLineA(const std::string& installerPath, const SetupValues& values);
std::string InstallerCommandLineB(const std::string& installerPath, const SetupValues& values);

// `InstallExecute` made absolute at the moment of the start.
std::string InstallerPath(const Base::AppFrame::CInitializerScript& script);

// Starts installer with the line and waits for it; a failure to start is
// not reported.
void RunInstaller(const std::string& commandLine);

enum class ConfirmationAnswer { kInstalled, kDeclined, kNotShown };

// Asks, and on Yes runs installer (form A), unless a value cannot travel in
// its command line (then a box says which); on No shows "追加インストール
// せずに終了します". kNotShown when the box gave neither answer.
ConfirmationAnswer Confirm(const Base::AppFrame::CInitializerScript& script, const SetupValues& values);

}  // namespace Tsumiki::Setup
