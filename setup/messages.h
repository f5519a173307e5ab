// Texts of setup's box that refuses a value before installer is started:
// the value's name, the reason, a line feed and the value; caption "エラー",
// error icon, OK, no owner.
#pragma once

namespace Tsumiki::Setup::Messages {

inline constexpr char kRefusalCaption[] = "エラー";
inline constexpr char kUnquotableValue[] =
    "に使用できない文字（\"、改行などの制御文字）が含まれているため、インストールを開始できません。";

// The names of the values: the init keys they come from, and the folder
// setup found.
inline constexpr char kApplicationNameLabel[] = "AppName";
inline constexpr char kDataFolderLabel[] = "DiskDirectory";
inline constexpr char kDestinationLabel[] = "インストール先フォルダ";
inline constexpr char kGameProgramLabel[] = "GameExecute";
inline constexpr char kUninstallerLabel[] = "GameUninstall";
inline constexpr char kInstallerPathLabel[] = "InstallExecute";

}  // namespace Tsumiki::Setup::Messages
