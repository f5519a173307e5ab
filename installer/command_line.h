// The twelve values that setup hands to the installer, and the command text
// with which the installer starts itself again.
#pragma once

#include <array>
#include <string>

namespace Tsumiki::Installer {

enum ArgumentPosition : int {
  kProgramPath = 0,
  kDialogStyle = 1,
  kProductTitle = 2,
  kSourceFolder = 3,
  kDestinationFolder = 4,
  kProgramFileName = 5,
  kUninstallerName = 6,
  kDesktopShortcutFlag = 7,
  kStartMenuFlag = 8,
  kStartMode = 9,
  kRelaunchCount = 10,
  kBaseLocationKind = 11,
  kArgumentCount = 12,
};

using InstallerArguments = std::array<std::string, kArgumentCount>;

// Positions 0 to 11 as the application initializer split them.
InstallerArguments ReadInstallerArguments();

// A flag is on only for the exact text "t".
inline bool IsOn(const std::string& flag) { return flag == "t"; }

// "%d" reading: leading digits with an optional sign; empty or
// non-numeric text reads as 0.
int ReadNumber(const std::string& text);

// A first start (start mode other than "n") needs every value 1 to 8.
bool HasMissingValue(const InstallerArguments& arguments);

// The re-launch count is accepted up to 9, and 50 for a single attempt.
bool IsRelaunchCountAccepted(int count);

// The parameters of the re-launch: values 1 to 8, start mode "t", the count
// plus one and the base location kind, each quoted and followed by a space.
std::string BuildRelaunchParameters(const InstallerArguments& arguments);

}  // namespace Tsumiki::Installer
