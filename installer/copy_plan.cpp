/*
 * Text rules over CP932 paths, with no disk access: cutting a source folder at "gamedata" to find
 * the variant program folder, choosing which copied files are hidden after the copy, and vetting a
 * product title before it names shortcut links.
 */
#include "installer/copy_plan.h"

#include <cstring>

#include "base/auxiliary/path_text.h"
#include "installer/command_line.h"

namespace Tsumiki::Installer {

using Base::Auxiliary::IsLeadByte;

std::string::size_type FindGamedata(const std::string& path) { return Base::Auxiliary::FindText(path, "gamedata"); }

std::optional<std::string> CutAtGamedata(const std::string& path) {
  std::string::size_type at = FindGamedata(path);
  if (at == std::string::npos) return std::nullopt;
  return path.substr(0, at);
}

std::optional<std::string> VariantFolder(const std::string& sourceFolder, const std::string& baseLocationKind) {
  std::optional<std::string> folder = CutAtGamedata(sourceFolder);
  if (!folder) return std::nullopt;
  // The kind picks a suffix appended directly to the cut text, with no separator; a kind outside 0
  // to 2 leaves the cut text unchanged.
  switch (ReadNumber(baseLocationKind)) {
    case 0: return *folder + "2026";
    case 1: return *folder + "633";
    case 2: return *folder + "615";
    default: return folder;
  }
}

bool IsHiddenAfterCopy(const std::string& relativePath, const std::string& destinationPath) {
  std::string name, extension;
  Base::Auxiliary::SplitNameExtension(destinationPath, name, extension);
  return extension == "ini" || relativePath == "FULL";
}

bool IsUsableShortcutName(const std::string& title) {
  if (title.empty() || title == "." || title == "..") return false;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(title[i]);
    if (IsLeadByte(byte)) {
      if (i + 1 == title.size()) return false;  // a cut double-byte character
      ++i;
      continue;
    }
    // Only single bytes reach this test, because a lead byte skips its partner, so a second byte
    // that equals a backslash or another refused character is never taken for one.
    if (byte < 0x20 || std::strchr("\\/:*?\"<>|", byte)) return false;
  }
  return true;
}

}  // namespace Tsumiki::Installer
