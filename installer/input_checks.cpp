/*
 * Validates setup's values and the listed source tree before any file is touched, turning the
 * first problem into box text. ArgumentRefusal and SourceRefusal return an empty string when all
 * is well, else a message followed by the offending value. RefuseWithBox shows a non-empty one and
 * returns whether it did, so a caller can pass a check's result straight to it and stop on true.
 * Name checks walk CP932 bytes, so a second byte is never tested as a separator.
 */
#include "installer/input_checks.h"

#include <cctype>
#include <cstring>

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/quoted_value.h"
#include "installer/messages.h"
#include "platform/dialog.h"
#include "platform/types.h"

namespace Tsumiki::Installer {

namespace {

using Base::Auxiliary::IsLeadByte;
using Base::Auxiliary::WithoutControlCharacters;
using Base::File::RefusedEntry;

// A CP932 second byte lies in 0x40-0x7E or 0x80-0xFC; a lead byte followed by anything else, such
// as a control byte, is refused rather than let the pair swallow it.
bool IsSecondByte(unsigned char byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }

// Whether every character is one Windows takes in a name; with `separators`
// the backslash is taken as the separator between names.
bool HasOnlyNameCharacters(const std::string& text, bool separators) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(byte)) {
      if (i + 1 == text.size() || !IsSecondByte(static_cast<unsigned char>(text[i + 1]))) return false;
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) return false;
    // With separators on, a backslash passes, so "data\a.txt" is accepted while "/" and the other
    // refused characters still fail.
    if (byte == '\\' && separators) continue;
    if (std::strchr("\\/:*?\"<>|", byte)) return false;
  }
  return true;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever follows the
// first dot, and whatever spaces end the name before it.
bool IsDeviceName(const std::string& name) {
  // For "com1 .txt", the stem is "com1 ", losing its trailing space and upper-cased it becomes
  // "COM1", which matches as a device.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

std::string Refusal(const char* message, const std::string& about) {
  return message + std::string("\n") + WithoutControlCharacters(about);
}

std::string RefusalOf(const RefusedEntry& entry, const std::string& sourceFolder) {
  switch (entry.reason) {
    case RefusedEntry::kFolderNotSearched:
      // A folder skipped because its path was too long gets the path-length text; otherwise the
      // source folder itself is told apart from a folder below it by comparing with the normalized
      // source path the caller passes.
      if (entry.error == Platform::kErrorFilenameExcedRange) return Refusal(Messages::kPathTooLong, entry.path);
      return Refusal(entry.path == sourceFolder ? Messages::kSourceNotListed : Messages::kFolderNotListed, entry.path);
    case RefusedEntry::kNoUsableName:
      return Refusal(Messages::kUnusableFileName, entry.path);
    case RefusedEntry::kNotAFile:
      return Refusal(Messages::kNotAFile, entry.path);
    // Unreadable files, and any reason the switch does not list, end with the not-readable text.
    case RefusedEntry::kUnreadable:
      break;
  }
  return Refusal(Messages::kFileNotReadable, entry.path);
}

}  // namespace

bool IsSingleFileName(const std::string& name) {
  if (name.empty() || !HasOnlyNameCharacters(name, false)) return false;
  // Neither byte is ever a second byte, so the last byte is a character.
  if (name.back() == ' ' || name.back() == '.') return false;
  return !IsDeviceName(name);
}

bool HasUsableNames(const std::string& relativePath) { return HasOnlyNameCharacters(relativePath, true); }

std::string ArgumentRefusal(const InstallerArguments& arguments) {
  const std::string& title = arguments[kProductTitle];
  if (!Base::Auxiliary::IsQuotableValue(title)) return Refusal(Messages::kUnusableTitle, title);
  for (int folder : {kSourceFolder, kDestinationFolder})
    if (!Base::Auxiliary::IsQuotableValue(arguments[folder]))
      return Refusal(Messages::kUnusableFolderValue, arguments[folder]);
  const std::string& program = arguments[kProgramFileName];
  if (!program.empty() && !IsSingleFileName(program)) return Refusal(Messages::kUnusableProgramName, program);
  const std::string& uninstaller = arguments[kUninstallerName];
  if (!uninstaller.empty() && !IsSingleFileName(uninstaller))
    return Refusal(Messages::kUnusableUninstallerName, uninstaller);
  return std::string();
}

std::string SourceRefusal(const InstallerArguments& arguments, const std::string& sourceFolder,
                          const Base::File::CEnumFilename& listing) {
  const std::string& source = arguments[kSourceFolder];
  // No source value means nothing is copied, so there is nothing to refuse.
  if (source.empty()) return std::string();
  if (sourceFolder.empty()) return Refusal(Messages::kSourceNotListed, source);
  // Forward slashes become backslashes and runs of backslashes collapse, so RefusalOf can compare
  // this text with a refused entry's path.
  const std::string listed = Base::Auxiliary::CollapseBackslashes(Base::Auxiliary::ToBackslashes(sourceFolder));
  if (!listing.GetRefused().empty()) return RefusalOf(listing.GetRefused().front(), listed);
  const std::string& destination = arguments[kDestinationFolder];
  for (std::size_t i = 0; i < listing.GetCount(); ++i) {
    const std::string file = listing.Get(i);
    const std::string relative = Base::Auxiliary::GetRelativePath(file, sourceFolder);
    if (!HasUsableNames(relative)) return Refusal(Messages::kUnusableFileName, file);
    // The target is tested only when a destination is given; with none it would be a bare "\" plus
    // the relative path.
    if (file.size() >= Platform::kMaxPath) return Refusal(Messages::kPathTooLong, file);
    const std::string target = Base::Auxiliary::CollapseBackslashes(destination + "\\" + relative);
    if (!destination.empty() && target.size() >= Platform::kMaxPath) return Refusal(Messages::kPathTooLong, target);
  }
  return std::string();
}

bool RefuseWithBox(const std::string& refusal) {
  if (refusal.empty()) return false;
  Platform::MessageBox(nullptr, refusal, Messages::kRefusalCaption, Platform::kMbOk | Platform::kMbIconError);
  return true;
}

}  // namespace Tsumiki::Installer
