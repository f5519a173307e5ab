// Texts of the boxes that refuse a distribution which is not what its
// manifest says was published. Each box is the text, a line feed and the
// file it is about; caption "エラー", error icon, OK.
#pragma once

namespace Tsumiki::Base::Auxiliary::IntegrityMessages {

inline constexpr char kCaption[] = "エラー";
inline constexpr char kDamagedFile[] = "ファイルが壊れているため、インストールできません。";
inline constexpr char kMissingFile[] = "ファイルが見つからないため、インストールできません。";
inline constexpr char kUnlistedFile[] = "配布ファイルの一覧にないファイルのため、インストールできません。";
inline constexpr char kManifestUnreadable[] = "配布ファイルの一覧を読み込めません。";
inline constexpr char kManifestDamaged[] = "配布ファイルの一覧が壊れているため、インストールできません。";

}  // namespace Tsumiki::Base::Auxiliary::IntegrityMessages
