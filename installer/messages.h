// Texts of the installer's boxes that refuse its input before anything is
// touched. Each box is the text, a line feed and the value or path it is
// about, caption "エラー", error icon, OK, no owner.
#pragma once

namespace Tsumiki::Installer::Messages {

inline constexpr char kRefusalCaption[] = "エラー";

// The values setup sent.
inline constexpr char kUnusableTitle[] = "タイトルに使用できない文字（\"、改行などの制御文字）が含まれています。";
inline constexpr char kUnusableFolderValue[] = "フォルダ名に使用できない文字（\"、改行などの制御文字）が含まれています。";
inline constexpr char kUnusableProgramName[] = "実行ファイル名が正しくありません。";
inline constexpr char kUnusableUninstallerName[] = "アンインストーラのファイル名が正しくありません。";

// The source folder and what it holds.
inline constexpr char kSourceNotListed[] = "インストール元のフォルダを読み込めません。";
inline constexpr char kFolderNotListed[] = "フォルダを読み込めません。";
inline constexpr char kFileNotReadable[] = "ファイルを読み込めません。";
inline constexpr char kUnusableFileName[] = "ファイル名に使用できない文字が含まれています。";
inline constexpr char kPathTooLong[] = "パスが長すぎます。";
inline constexpr char kNotAFile[] = "通常のファイルではないため、コピーできません。";

}  // namespace Tsumiki::Installer::Messages
