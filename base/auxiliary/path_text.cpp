/*
 * Implements the CP932-aware path and text helpers. Every scan steps with CharLength, so a lead
 * byte and the byte after it move as one character, and only single-byte characters are compared,
 * changed or counted as separators. Split breaks a path into its parts and serves both
 * SplitNameExtension and SplitDirectoryFile. ToBackslashes and CollapseBackslashes normalise the
 * text that FullPath and GetParentDirectory work on. Besides FormatText, only FullPath and the
 * module-path functions call the platform layer.
 */
#include "base/auxiliary/path_text.h"

#include <cctype>
#include <cstdarg>

#include "platform/process.h"
#include "platform/text.h"
#include "platform/types.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

// Length of the character at index i: 2 for a lead byte with a byte after it.
size_t CharLength(const std::string& text, size_t i) {
  // A lead byte at the last index counts as length 1, so a cut-off pair never steps past the end.
  return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

template <typename Transform>
std::string MapSingleBytes(const std::string& text, Transform transform) {
  std::string out = text;
  // Only single-byte characters reach the transform; both bytes of a double-byte character are
  // copied untouched.
  for (size_t i = 0; i < out.size(); i += CharLength(out, i))
    if (CharLength(out, i) == 1) out[i] = transform(out[i]);
  return out;
}

// Index of the last single-byte character equal to one of `separators`, or npos.
size_t LastSeparator(const std::string& text, const char* separators, size_t end) {
  size_t found = std::string::npos;
  // Only characters before `end` are looked at, and the last match wins. For example, "a\b\c" with
  // "\" and end 5 gives 3.
  for (size_t i = 0; i < end; i += CharLength(text, i))
    if (CharLength(text, i) == 1)
      for (const char* s = separators; *s; ++s)
        if (text[i] == *s) found = i;
  return found;
}

bool EndsWithBackslash(const std::string& text) {
  size_t last = std::string::npos;
  // The walk finds the start of the last character, so a trailing 0x5C that is a pair's second
  // byte is not read as a backslash.
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) last = i;
  return last != std::string::npos && CharLength(text, last) == 1 && text[last] == '\\';
}

bool OnlyBackslashes(const std::string& text) {
  return !text.empty() && text.find_first_not_of('\\') == std::string::npos;
}

// The split of the C runtime's _splitpath: drive ("C:"), directory with its
// trailing separator, file name, and extension with its dot.
struct SplitPath {
  std::string drive, directory, name, extension;
};

SplitPath Split(const std::string& path) {
  SplitPath parts;
  size_t start = 0;
  // A drive is taken only when the first byte is not a lead byte, so a pair's second byte is never
  // read as the colon.
  if (path.size() >= 2 && path[1] == ':' && !IsLeadByte(static_cast<unsigned char>(path[0]))) {
    parts.drive = path.substr(0, 2);
    start = 2;
  }
  std::string rest = path.substr(start);
  // Example: "C:\dir\file.tar.gz" gives drive "C:", directory "\dir\", name "file.tar" and
  // extension ".gz". A file with no dot has an empty extension.
  size_t separator = LastSeparator(rest, "\\/", rest.size());
  size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
  parts.directory = rest.substr(0, fileStart);
  std::string file = rest.substr(fileStart);
  size_t dot = LastSeparator(file, ".", file.size());
  parts.name = file.substr(0, dot);
  if (dot != std::string::npos) parts.extension = file.substr(dot);
  return parts;
}

}  // namespace

std::string ToLowerText(const std::string& text) {
  return MapSingleBytes(text, [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
}

std::string ToUpperText(const std::string& text) {
  return MapSingleBytes(text, [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
}

std::string ToBackslashes(const std::string& text) {
  // Text without a slash is returned as it is, with no character walk.
  if (text.find('/') == std::string::npos) return text;
  return MapSingleBytes(text, [](char c) { return c == '/' ? '\\' : c; });
}

std::string ToSlashes(const std::string& text) {
  return MapSingleBytes(text, [](char c) { return c == '\\' ? '/' : c; });
}

std::string CollapseBackslashes(const std::string& text) {
  // A backslash that follows another (not at the start, where "\\\\" names a
  // server) goes, and the character after it is taken as it is. Text with
  // no such pair comes back as it is; otherwise the runs between dropped
  // backslashes are copied whole.
  std::string out;
  size_t copied = 0;
  bool previousWasBackslash = false;
  for (size_t i = 0; i < text.size();) {
    size_t length = CharLength(text, i);
    bool backslash = length == 1 && text[i] == '\\';
    // Example: a, two backslashes, b. At i = 2 the second backslash follows the first, so "a\" is
    // appended and copied moves to 3, and the tail then gives "a\b". The i >= 2 test keeps the two
    // leading backslashes of a UNC name.
    if (backslash && previousWasBackslash && i >= 2) {
      if (copied == 0) out.reserve(text.size() - 1);
      out.append(text, copied, i - copied);
      i += 1;
      copied = i;
      if (i < text.size()) {
        length = CharLength(text, i);
        previousWasBackslash = length == 1 && text[i] == '\\';
        i += length;
      }
      continue;
    }
    previousWasBackslash = backslash;
    i += length;
  }
  // Each drop sets copied to at least 3, so copied stays 0 only when nothing was dropped.
  if (copied == 0) return text;
  out.append(text, copied, std::string::npos);
  return out;
}

bool IsAbsolutePath(const std::string& text) {
  if (text.size() < 2) return false;
  // A colon at any single-byte position counts, so "a:b" is absolute here, while IsRelativePath,
  // which looks at the second byte only, calls it relative.
  if (text[0] == '\\' && text[1] == '\\') return true;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i))
    if (CharLength(text, i) == 1 && text[i] == ':') return true;
  return false;
}

bool IsRelativePath(const std::string& path) {
  if (path.empty()) return true;
  if (IsLeadByte(static_cast<unsigned char>(path[0]))) return true;
  return !(path[0] == '\\' || (path.size() >= 2 && path[1] == ':'));
}

std::string WithoutTrailingBackslash(const std::string& path) {
  return EndsWithBackslash(path) ? path.substr(0, path.size() - 1) : path;
}

std::string::size_type FindText(const std::string& text, const std::string& word) {
  for (size_t i = 0; i < text.size(); i += CharLength(text, i))
    if (text.compare(i, word.size(), word) == 0) return i;
  return std::string::npos;
}

std::string FullPath(const std::string& text) {
  if (text.empty()) return std::string();
  // Absolute names are not passed to the system, so "." and ".." segments stay as written.
  if (IsAbsolutePath(text)) return CollapseBackslashes(ToBackslashes(text));
  std::string full;
  // A failed call or a result of kMaxPath bytes or more gives empty, the same as an empty name.
  if (!Platform::GetFullPathName(text, full) || full.size() >= Platform::kMaxPath) return std::string();
  return full;
}

std::string GetParentDirectory(const std::string& path) {
  std::string normal = CollapseBackslashes(ToBackslashes(path));
  size_t end = normal.size();
  // One trailing backslash goes first, unless the text is only backslashes. Example: "C:\a\b\" is
  // cut to "C:\a\b", and its last separator at 4 gives "C:\a". In "\\server" the only separators
  // lie in the leading run, so it comes back whole.
  if (EndsWithBackslash(normal) && !OnlyBackslashes(normal)) --end;
  size_t leading = 0;
  while (leading < end && normal[leading] == '\\') ++leading;
  size_t separator = LastSeparator(normal, "\\", end);
  if (separator == std::string::npos || separator < leading) return normal.substr(0, end);
  return normal.substr(0, separator);
}

void SplitNameExtension(const std::string& path, std::string& name, std::string& extension) {
  SplitPath parts = Split(path);
  name = parts.name;
  // The dot is dropped: "x.txt" gives "x" and "txt".
  extension = parts.extension.empty() ? std::string() : parts.extension.substr(1);
}

void SplitDirectoryFile(const std::string& path, std::string& folder, std::string& file) {
  SplitPath parts = Split(path);
  folder = parts.drive + parts.directory;
  // The separator after the folder goes unless the folder is only backslashes. So "C:\x.txt" gives
  // folder "C:", and "\x.txt" gives "\".
  if (EndsWithBackslash(folder) && !OnlyBackslashes(folder)) folder.pop_back();
  file = parts.name + parts.extension;
}

std::string GetRelativePath(const std::string& path, const std::string& base) {
  if (base.empty() || path.size() < base.size()) return std::string();
  // Single-byte characters are compared case-insensitively. Example: "C:\App\bin\a.exe" against
  // "c:\app" skips 7 bytes (the base and its separator) and gives "bin\a.exe". A path equal to the
  // base gives empty.
  if (ToLowerText(path.substr(0, base.size())) != ToLowerText(base)) return std::string();
  size_t skip = base.size() + (EndsWithBackslash(base) ? 0 : 1);
  return skip < path.size() ? path.substr(skip) : std::string();
}

bool IsDriveItself(const std::string& path) {
  return (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':';
}

std::string GetDriveRoot(const std::string& path) {
  // Only a letter followed by ":" gives a root, so "C:..." gives "C:\". UNC and relative paths
  // give empty.
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) return std::string();
  return path.substr(0, 2) + "\\";
}

std::string IntToText(int number) { return std::to_string(number); }

int TextToInt(const std::string& text) {
  // "%d": leading white space, an optional sign, then digits up to the first other byte.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Example: "  -42x" skips the spaces, takes the sign, reads 42 and stops at "x", giving -42.
  // Digits build up unsigned and the sign negates that value, so "-2147483648" gives INT_MIN.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned int value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10u + static_cast<unsigned int>(text[i] - '0');
  return static_cast<int>(negative ? 0u - value : value);
}

std::string FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = Platform::FormatPrintf(format, arguments);
  va_end(arguments);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string GetModulePath() {
  std::string module = Platform::GetModuleFileName();
  // An empty or over-long module name gives empty, and so GetModuleDirectory then gives empty too.
  if (module.empty() || module.size() >= Platform::kMaxPath) return std::string();
  return FullPath(module);
}

std::string GetModuleDirectory() {
  std::string folder, file;
  SplitDirectoryFile(GetModulePath(), folder, file);
  return folder;
}

}  // namespace Tsumiki::Base::Auxiliary
