// Rules that shape the copy: which copied files are hidden afterwards and
// where the variant program file comes from.
#pragma once

#include <optional>
#include <string>

namespace Tsumiki::Installer {

// Byte offset of the first "gamedata" in a CP932 path (never starting on the
// second byte of a double-byte character), or npos.
std::string::size_type FindGamedata(const std::string& path);

// The text of `path` before its first "gamedata"; nullopt when it has none.
std::optional<std::string> CutAtGamedata(const std::string& path);

// The variant folder for a source folder and a base location kind: the text
// before "gamedata" with "2026" (kind 0 or empty), "633" (1), "615" (2) or
// nothing (any other kind); nullopt when the source has no "gamedata".
std::optional<std::string> VariantFolder(const std::string& sourceFolder, const std::string& baseLocationKind);

// A copied file is hidden when its extension is exactly "ini", or when it is
// the file "FULL" directly in the source folder.
bool IsHiddenAfterCopy(const std::string& relativePath, const std::string& destinationPath);

// Whether a product title can name a shortcut and its start-menu folder: one
// file name, without separators or other characters Windows refuses in names,
// and not "." or "..", so no link lands outside its folder.
bool IsUsableShortcutName(const std::string& title);

}  // namespace Tsumiki::Installer
