// tsumiki-pak: makes, lists, extracts and verifies .pak archives.
//   tsumiki-pak create <archive.pak> <folder>   multi-member archive of a folder
//   tsumiki-pak single <file> [<out folder>]    single-member archive of one file
//   tsumiki-pak list <archive.pak>
//   tsumiki-pak extract <archive.pak> <folder>
//   tsumiki-pak verify <archive.pak> [<folder>] every member inflates (and
//                                               equals the folder's file)
// Host names are UTF-8; names inside archives are CP932.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file/pak_format.h"
#include "platform/text.h"
#include "tools/pak/pak_writer.h"

namespace fs = std::filesystem;
using namespace Tsumiki::Tools::Pak;

namespace {

// Host names are UTF-8; archive names are CP932.
bool ToCp932(const std::string& text, std::string& out) {
  // On failure out is emptied and false returned, so a caller that ignores the result uses an
  // empty name.
  std::optional<std::string> converted = Tsumiki::Platform::Utf8ToCp932(text);
  out = converted.value_or(std::string());
  return converted.has_value();
}

bool ToUtf8(const std::string& text, std::string& out) {
  std::optional<std::string> converted = Tsumiki::Platform::Cp932ToUtf8(text);
  out = converted.value_or(std::string());
  return converted.has_value();
}

// Binary mode keeps the bytes unchanged; reaching end of file is expected, so only a failed open
// or a hard read error (badbit) counts as failure.
bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Truncates any existing file; the stream state after the write decides success.
bool WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Exit code 1 marks a failed operation; Usage returns 2 for a bad command line.
int Fail(const std::string& message) {
  std::cerr << "tsumiki-pak: " << message << "\n";
  return 1;
}

// The folder's files, named relative to it with backslashes, in CP932.
bool CollectMembers(const fs::path& folder, std::vector<Member>& members, std::vector<fs::path>& sources,
                    std::string& error) {
  std::error_code code;
  std::vector<fs::path> files;
  // increment(code) reports errors through code instead of throwing, and the loop stops at the
  // first one, which ends the whole collection.
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
    if (it->is_regular_file()) files.push_back(it->path());
  if (code) {
    error = folder.string() + ": " + code.message();
    return false;
  }
  // Sorting makes the member order, and so the archive, independent of the order the filesystem
  // iterates the directory in.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::string relative = fs::relative(file, folder).generic_string();
    // For example "bg/title.png" becomes "bg\title.png" as stored in the archive.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    Member member;
    if (!ToCp932(relative, member.name)) {
      error = "name has no CP932 form: " + relative;
      return false;
    }
    if (!ReadWhole(file, member.bytes)) {
      error = "cannot read " + file.string();
      return false;
    }
    members.push_back(std::move(member));
    // sources stays parallel to members, index for index.
    sources.push_back(file);
  }
  return true;
}

bool LoadEntries(const std::string& path, std::string& archive, std::vector<Entry>& entries, bool& single,
                 std::string& error) {
  if (!ReadWhole(path, archive)) {
    error = "cannot read " + path;
    return false;
  }
  // archive is handed back because entries only hold offsets into it for DecodeEntry.
  return ReadEntries(archive, entries, single, error);
}

// A member name as a host path below the target folder; none that could
// leave it (absolute, a drive, "..").
bool SafeHostName(const std::string& name, fs::path& relative) {
  std::string host;
  if (!ToUtf8(name, host)) return false;
  std::replace(host.begin(), host.end(), '\\', '/');
  // Normalizing folds inner steps, so "a\..\b.txt" becomes "b.txt" and is accepted, while a
  // leading ".." survives normalizing and is rejected by the loop below; any ':' rejects drive
  // forms like "C:x".
  relative = fs::path(host).lexically_normal();
  if (relative.empty() || relative.is_absolute() || host.find(':') != std::string::npos) return false;
  for (const fs::path& part : relative)
    if (part == "..") return false;
  return true;
}

int Create(const std::string& archivePath, const std::string& folder) {
  std::vector<Member> members;
  std::vector<fs::path> sources;
  std::string error, archive;
  if (!CollectMembers(folder, members, sources, error)) return Fail(error);
  if (!BuildMultiArchive(members, archive, error)) return Fail(error);
  if (!WriteWhole(archivePath, archive)) return Fail("cannot write " + archivePath);
  std::cout << archivePath << ": " << members.size() << " members\n";
  return 0;
}

int Single(const std::string& file, const std::string& outFolder) {
  const fs::path source(file);
  std::string bytes, name, archive, error;
  if (!ReadWhole(source, bytes)) return Fail("cannot read " + file);
  // Only the file name is stored; the folder part of the argument is dropped.
  if (!ToCp932(source.filename().string(), name)) return Fail("name has no CP932 form");
  if (!BuildSingleArchive(name, bytes, archive, error)) return Fail(error);
  std::string archiveName;
  // The archive's file name is derived from the CP932 member name and converted back to UTF-8 for
  // the host.
  ToUtf8(Tsumiki::Base::File::Pak::SingleMemberArchiveName(name), archiveName);
  // Without an out folder the archive is written beside the source file.
  const fs::path target = (outFolder.empty() ? source.parent_path() : fs::path(outFolder)) / archiveName;
  if (!WriteWhole(target, archive)) return Fail("cannot write " + target.string());
  std::cout << target.string() << "\n";
  return 0;
}

int List(const std::string& path) {
  std::string archive, error;
  std::vector<Entry> entries;
  bool single = false;
  if (!LoadEntries(path, archive, entries, single, error)) return Fail(error);
  for (const Entry& entry : entries) {
    std::string host;
    ToUtf8(entry.name, host);
    // Columns are stored size, offset and name; a name with no UTF-8 form prints empty.
    std::cout << entry.storedSize << "\t" << entry.offset << "\t" << host << "\n";
  }
  return 0;
}

int Extract(const std::string& path, const std::string& folder) {
  std::string archive, error;
  std::vector<Entry> entries;
  bool single = false;
  if (!LoadEntries(path, archive, entries, single, error)) return Fail(error);
  for (const Entry& entry : entries) {
    fs::path relative;
    // Each name is checked before anything is written for it; a failure stops extraction, and
    // members already written stay on disk.
    if (!SafeHostName(entry.name, relative)) return Fail("unsafe member name in archive");
    std::string bytes;
    if (!DecodeEntry(archive, entry, bytes, error)) return Fail(error);
    const fs::path target = fs::path(folder) / relative;
    std::error_code code;
    // The error is ignored here; a folder that could not be made shows up as the write failing.
    fs::create_directories(target.parent_path(), code);
    if (!WriteWhole(target, bytes)) return Fail("cannot write " + target.string());
  }
  return 0;
}

int Verify(const std::string& path, const std::string& folder) {
  std::string archive, error;
  std::vector<Entry> entries;
  bool single = false;
  if (!LoadEntries(path, archive, entries, single, error)) return Fail(error);
  for (const Entry& entry : entries) {
    std::string bytes;
    // Every member is inflated even without a folder, so verify alone still checks that the
    // archive decodes.
    if (!DecodeEntry(archive, entry, bytes, error)) return Fail(error);
    if (folder.empty()) continue;
    fs::path relative;
    std::string original;
    // With a folder, each member must match its file byte for byte; the first missing file or
    // mismatch ends verification.
    if (!SafeHostName(entry.name, relative) || !ReadWhole(fs::path(folder) / relative, original))
      return Fail("no file for member " + relative.string());
    if (original != bytes) return Fail("member differs from its file: " + relative.string());
  }
  std::cout << path << ": " << entries.size() << " members ok\n";
  return 0;
}

int Usage() {
  std::cerr << "usage: tsumiki-pak create <archive.pak> <folder>\n"
               "       tsumiki-pak single <file> [<out folder>]\n"
               "       tsumiki-pak list <archive.pak>\n"
               "       tsumiki-pak extract <archive.pak> <folder>\n"
               "       tsumiki-pak verify <archive.pak> [<folder>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments after the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  // Each command needs an exact argument count; anything else, including an unknown command, falls
  // through to Usage.
  if (command == "create" && args.size() == 3) return Create(args[1], args[2]);
  // An omitted optional folder is passed as an empty string, which Single and Verify treat as not
  // given.
  if (command == "single" && (args.size() == 2 || args.size() == 3)) return Single(args[1], args.size() == 3 ? args[2] : "");
  if (command == "list" && args.size() == 2) return List(args[1]);
  if (command == "extract" && args.size() == 3) return Extract(args[1], args[2]);
  if (command == "verify" && (args.size() == 2 || args.size() == 3)) return Verify(args[1], args.size() == 3 ? args[2] : "");
  return Usage();
}
