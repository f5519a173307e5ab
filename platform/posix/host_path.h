// Conversions between the programs' texts (CP932, Windows paths) and the
// host's (UTF-8, POSIX paths), and the drive mapping of the native port:
// Z: is the host root; TSUMIKI_DRIVE_<L>=<folder> maps further letters.
#pragma once

#include <optional>
#include <string>

namespace Tsumiki::Platform::Posix {

// CP932 bytes to UTF-8 and back; nullopt when the text does not convert.
std::optional<std::string> Cp932ToUtf8(const std::string& text);
std::optional<std::string> Utf8ToCp932(const std::string& text);

// A host name in CP932 when it has an exact form there: one that converts
// back to the same host name, so the name opens the same file. "〜" (U+301C)
// becomes 81 60, which reads back as "～" (U+FF5E): no exact form.
std::optional<std::string> ExactCp932Name(const std::string& utf8);
// The same name with "?" for each character (or stray byte) that has no
// exact CP932 form, for showing it.
std::string Cp932NameWithReplacements(const std::string& utf8);

// The host folder of a drive letter ("/" for Z:), or nullopt when unmapped.
std::optional<std::string> DriveFolder(char letter);

// What GetDriveTypeA answers for a mapped letter (TSUMIKI_DRIVE_<L>_TYPE).
unsigned DriveType(char letter);

// A Windows path (absolute with a drive, rooted, or relative) as a host path.
// The path is first made absolute against the current folder with "." and
// ".." resolved by name, as Windows does, so it never leads above the folder
// of its drive. Sets the last error and returns nullopt for UNC names,
// unmapped drives and texts that do not convert.
std::optional<std::string> ToHostPath(const std::string& windowsPath);

// An absolute host path as a Windows path on the drive whose folder holds it
// (the longest mapped folder, else Z:); nullopt when it does not convert.
std::optional<std::string> ToWindowsPath(const std::string& hostPath);

// The Windows form (UTF-8, with slashes) of a path made absolute against the
// current folder, "." and ".." resolved: "Z:/home/me". Used by the full-path
// and current-folder functions.
std::optional<std::string> AbsoluteWindowsPathUtf8(const std::string& windowsPath);

}  // namespace Tsumiki::Platform::Posix
