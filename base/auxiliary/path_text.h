// Path and text functions on CP932 byte strings. Every byte scan skips the
// second byte of a double-byte character, so a 0x5C second byte (as in "ソ")
// is never taken for a backslash.
#pragma once

#include <string>

namespace Tsumiki::Base::Auxiliary {

// A byte in 0x81-0x9F or 0xE0-0xFC starts a two-byte character.
inline bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::string ToLowerText(const std::string& text);
std::string ToUpperText(const std::string& text);
std::string ToBackslashes(const std::string& text);
std::string ToSlashes(const std::string& text);
std::string CollapseBackslashes(const std::string& text);
// Byte offset of the first `word` that starts on a character boundary (never
// on the second byte of a double-byte character), or npos.
std::string::size_type FindText(const std::string& text, const std::string& word);

// The text predicates of paths live here; whether a path names something on
// disk is asked of the system (platform/path_query.h).
// A drive ("X:") anywhere, or a UNC name ("\\server").
bool IsAbsolutePath(const std::string& text);
// PathIsRelativeA: neither rooted ("\...") nor with a drive ("X:...").
bool IsRelativePath(const std::string& path);
// The path without one trailing backslash (a 0x5C second byte is no backslash).
std::string WithoutTrailingBackslash(const std::string& path);

// Absolute form of a path: absolute names get slashes turned and doubled
// backslashes collapsed; relative names are resolved against the current
// folder. Empty for an empty name, and for a result that does not fit the
// 260-byte buffer.
std::string FullPath(const std::string& text);

std::string GetParentDirectory(const std::string& path);
void SplitNameExtension(const std::string& path, std::string& name, std::string& extension);
void SplitDirectoryFile(const std::string& path, std::string& folder, std::string& file);
std::string GetRelativePath(const std::string& path, const std::string& base);
std::string GetDriveRoot(const std::string& path);
// "X:" or "X:\": a drive itself, never a folder one makes or removes.
bool IsDriveItself(const std::string& path);

std::string IntToText(int number);
int TextToInt(const std::string& text);
// wvsprintfA formatting; one trailing line feed is removed.
std::string FormatText(const char* format, ...);

// The running program file (empty when its path does not fit 260 bytes) and
// its folder without a trailing backslash.
std::string GetModulePath();
std::string GetModuleDirectory();

}  // namespace Tsumiki::Base::Auxiliary
