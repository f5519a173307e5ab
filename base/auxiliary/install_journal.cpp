/*
 * Keeps an undo log as a hidden, line-based file in the installation folder: a header line, then
 * one tab-separated note per step, with paths percent-escaped so a tab or newline inside a path
 * cannot split a line. Begin writes the header and the opening notes; each Note call goes through
 * Append, which writes the line, flushes it when asked, and keeps entries_ matching the notes the
 * file holds whole. Commit appends a flushed commit mark, then deletes the kept copies and the
 * journal; RollBack walks entries_ backward through Undo. Recover reads a leftover journal with
 * ParseJournal, checks every path against the allowed places, and then either finishes the commit
 * or undoes every step.
 */
#include "base/auxiliary/install_journal.h"

#include <cstdio>
#include <cstdlib>

#include "base/auxiliary/path_text.h"
#include "base/file/durable_write.h"
#include "platform/file.h"
#include "platform/find.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

// The journal sits under this name in the installation folder; PathIn joins the two.
constexpr const char* kJournalName = "~TsumikiInstall.journal";
// Recover refuses a file that does not start with this line and its newline, and takes a shorter
// file that is a prefix of it as a journal torn while Begin wrote it.
constexpr const char* kHeader = "TSUMIKI-INSTALL-JOURNAL 1";
// A journal is a short list of names; anything far larger is not ours.
constexpr std::uint64_t kLargestJournal = 256u << 20;

// Control bytes (the separators among them) and the escape byte itself are
// written as %XX. Second bytes of double-byte characters are never below
// 0x40, so the scan needs no lead-byte rule.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // Escaping '%' too keeps the mapping reversible: in the output a '%' always starts an escape,
    // and a tab only ever separates fields.
    if (c < 0x20 || c == 0x7F || c == '%') {
      char hex[4];
      // Writes '%' and two uppercase hex digits, three bytes plus the terminator in hex[4]; a tab
      // (0x09) becomes %09 and a '%' becomes %25.
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexValue(char c) {
  // Only uppercase hex digits count, the form Escape writes; %0a is refused.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Escape never leaves a raw control byte, so one here means the field is not one this code
    // wrote.
    if (c < 0x20 || c == 0x7F) return false;
    if (c != '%') {
      out += static_cast<char>(c);
      continue;
    }
    // Both hex digits must follow the '%': for a%4, i is 1 and 1 + 2 = 3 is not below the size 3,
    // so the field is refused.
    if (i + 2 >= text.size()) return false;
    int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    // Example: %25 gives 2 * 16 + 5 = 37, the byte '%'; i then skips the two digits.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// Splits on every tab and keeps empty fields: M, tab, a, tab gives M, a and an empty field. There
// is always at least one field, so fields[0] is safe to read.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool ParseNumber(const std::string& text, std::int64_t& value) {
  // At most 19 characters: an optional leading minus, then digits only; a lone minus is refused by
  // the next check.
  if (text.empty() || text.size() > 19) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (std::size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  // Only -1 (a record that was absent) or a non-negative length is taken.
  return value >= -1;
}

// Attributes (32 bits) and a last write time (a FILETIME count).
bool ParseState(const std::string& attributes, const std::string& time, JournalEntry& entry) {
  // Both fields must be plain decimal digits with no sign: up to 10 for the 32-bit attributes, up
  // to 20 for the 64-bit time.
  if (attributes.empty() || attributes.size() > 10 || time.empty() || time.size() > 20) return false;
  if (attributes.find_first_not_of("0123456789") != std::string::npos ||
      time.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long long a = std::strtoull(attributes.c_str(), nullptr, 10);
  // Ten digits can exceed 32 bits (9999999999), so the value is checked after conversion.
  if (a > 0xFFFFFFFFull) return false;
  entry.attributes = static_cast<std::uint32_t>(a);
  entry.lastWriteTime = std::strtoull(time.c_str(), nullptr, 10);
  return true;
}

// Puts back the attributes and the last write time a record file had.
bool RestoreState(const JournalEntry& entry) {
  // A time of zero means none was noted, and the file's current time is left.
  return Platform::SetFileAttributes(entry.path, entry.attributes) &&
         (entry.lastWriteTime == 0 || Platform::SetLastWriteTime(entry.path, entry.lastWriteTime));
}

bool Exists(const std::string& path) { return Platform::GetFileAttributes(path) != Platform::kInvalidAttributes; }

bool IsGone(std::uint32_t error) {
  return error == Platform::kErrorFileNotFound || error == Platform::kErrorPathNotFound;
}

// Deletes a file this installation made; one that is already gone is fine.
bool DeleteOurs(const std::string& path) {
  const std::uint32_t attributes = Platform::GetFileAttributes(path);
  // When the attributes cannot be read, only a file or folder that is already gone counts as
  // success.
  if (attributes == Platform::kInvalidAttributes) return IsGone(Platform::GetLastError());
  if (attributes & Platform::kAttributeDirectory) return true;  // not a file we made
  // A read-only file is made normal first so the delete is not refused.
  if (attributes & Platform::kAttributeReadonly) Platform::SetFileAttributes(path, Platform::kAttributeNormal);
  return Platform::DeleteFile(path) || IsGone(Platform::GetLastError());
}

// A folder this installation made goes when it is empty; one that holds
// something else stays.
bool RemoveOurFolder(const std::string& folder) {
  // A folder that is gone, still holds something, or reports already-exists counts as done, so the
  // undo goes on.
  if (Platform::RemoveDirectory(folder)) return true;
  const std::uint32_t error = Platform::GetLastError();
  return IsGone(error) || error == Platform::kErrorDirNotEmpty || error == Platform::kErrorAlreadyExists;
}

bool RestoreMovedAside(const JournalEntry& entry) {
  if (!Exists(entry.kept)) return true;  // never moved, or already back
  // Whatever the installation put at the path is deleted first, freeing the name for the kept
  // original.
  if (!DeleteOurs(entry.path)) return false;
  return Platform::MoveFile(entry.kept, entry.path);
}

bool CutRecord(const JournalEntry& entry) {
  // A negative length means the record did not exist before this installation, so undoing its
  // growth deletes it.
  if (entry.length < 0) return DeleteOurs(entry.path);
  if (!Exists(entry.path)) return true;
  Platform::Handle file = Platform::CreateFile(entry.path, Platform::kGenericRead | Platform::kGenericWrite,
                                               Platform::kShareRead, Platform::kOpenExisting, 0);
  if (!file) return false;
  std::uint64_t size = 0;
  bool ok = Platform::GetFileSize(file, size);
  // Only a file longer than the noted length is cut; a shorter or equal one is left, and its
  // attributes and time are still put back.
  if (ok && size > static_cast<std::uint64_t>(entry.length)) {
    ok = Platform::SetFilePointer(file, entry.length, Platform::kFileBegin, nullptr) &&
         Platform::SetEndOfFile(file) && Platform::FlushFileBuffers(file);
  }
  Platform::CloseFile(file);
  return ok && RestoreState(entry);
}

bool RestoreReplaced(const JournalEntry& entry) {
  if (!Exists(entry.kept)) return true;  // already back
  // The kept copy takes the path's place, as the fresh journal does in DropTail; the noted
  // attributes and time are then put back.
  return Platform::ReplaceFile(entry.kept, entry.path) && RestoreState(entry);
}

bool Undo(const JournalEntry& entry) {
  switch (entry.kind) {
    case JournalEntry::kFolderCreated: return RemoveOurFolder(entry.path);
    case JournalEntry::kFileCreated: return DeleteOurs(entry.path);
    case JournalEntry::kMovedAside: return RestoreMovedAside(entry);
    case JournalEntry::kRecordLength: return CutRecord(entry);
    case JournalEntry::kReplaced: return RestoreReplaced(entry);
    // The commit mark changed no file, so there is nothing to undo.
    case JournalEntry::kCommitted: return true;
  }
  return true;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The installation folder itself or a folder above it: it holds the journal,
// so it can go only after the journal.
bool HoldsJournal(const std::string& folder, const std::string& installDirectory) {
  // Example: the installation folder C:\A\B matches the folder C:\A through the prefix C:\A\; the
  // added backslash keeps C:\AB from matching.
  return folder == installDirectory || StartsWith(installDirectory, folder + "\\");
}

// Looks for a part that is exactly two dots: a\..\b has one, a..b does not.
bool HasParentStep(const std::string& path) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find('\\', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// Inside one of the places (a folder and what it holds, or a file and its
// kept copies), with no ".." that could climb out.
bool IsAllowedPath(const std::string& path, const std::vector<std::string>& allowed) {
  if (path.empty() || HasParentStep(path)) return false;
  for (const std::string& place : allowed) {
    if (place.empty()) continue;
    // Besides the place and anything below it, a name that adds .tsumiki- to the place passes: for
    // the place C:\P\x.dat, C:\P\x.dat.tsumiki-1 is allowed.
    if (path == place || StartsWith(path, place + "\\") || StartsWith(path, place + ".tsumiki-")) return true;
  }
  return false;
}

// Whether a folder between a place and the path is a link: through it, a
// path inside the place would reach anywhere.
bool PassesThroughLink(const std::string& path, const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    // Only places the path lies below are walked; each prefix that ends just before a backslash
    // past the place is a folder to check.
    if (place.empty() || !StartsWith(path, place + "\\")) continue;
    for (std::size_t slash = path.find('\\', place.size() + 1); slash != std::string::npos;
         slash = path.find('\\', slash + 1)) {
      // Example: place C:\P and path C:\P\a\b\f check C:\P\a and C:\P\a\b, never the place itself
      // or the last name; a folder whose attributes cannot be read does not count as a link.
      const std::uint32_t attributes = Platform::GetFileAttributes(path.substr(0, slash));
      if (attributes != Platform::kInvalidAttributes && (attributes & Platform::kAttributeReparsePoint)) return true;
    }
  }
  return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  Platform::Handle file =
      Platform::CreateFile(path, Platform::kGenericRead, Platform::kShareRead, Platform::kOpenExisting, 0);
  if (!file) return false;
  std::uint64_t size = 0;
  // A file over kLargestJournal (256 MiB) is refused without reading it.
  bool ok = Platform::GetFileSize(file, size) && size <= kLargestJournal;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      std::uint32_t got = 0;
      // Reads until the whole size is in; a read that returns no bytes before then ends the loop
      // as a failure.
      ok = Platform::ReadFile(file, &bytes[done], static_cast<std::uint32_t>(bytes.size() - done), got) && got != 0;
      done += got;
    }
  }
  Platform::CloseFile(file);
  return ok;
}

}  // namespace

std::vector<std::string> MissingFolders(const std::string& folder) {
  std::vector<std::string> missing;
  // Walks up until it meets a folder that exists, reaches a drive, or the parent no longer
  // changes.
  for (std::string current = folder; !current.empty() && !IsDriveItself(current);) {
    if (Exists(current)) break;
    // Inserting at the front puts the outermost first: for C:\A\B\C with only C:\A present, the
    // result is C:\A\B, then C:\A\B\C.
    missing.insert(missing.begin(), current);
    std::string parent = GetParentDirectory(current);
    if (parent == current) break;
    current = parent;
  }
  return missing;
}

bool CreateFoldersNoted(CInstallJournal& journal, const std::string& folder) {
  for (const std::string& missing : MissingFolders(folder)) {
    // The note comes before the folder is made, so a crash in between leaves a note whose undo
    // finds the folder gone and counts that as done.
    if (!journal.NoteFolderCreated(missing)) return false;
    // A folder that appeared meanwhile is accepted; its note stays, and its undo removes it only
    // when it is empty.
    if (!Platform::CreateDirectory(missing) && Platform::GetLastError() != Platform::kErrorAlreadyExists) return false;
  }
  return true;
}

std::string FormatJournalEntry(const JournalEntry& entry) {
  // The line starts with the kind's letter and each field follows a tab: a kFileCreated note for
  // C:\P\a.txt becomes N, a tab, C:\P\a.txt and a newline.
  std::string line(1, static_cast<char>(entry.kind));
  switch (entry.kind) {
    case JournalEntry::kFolderCreated:
    case JournalEntry::kFileCreated: line += "\t" + Escape(entry.path); break;
    case JournalEntry::kMovedAside: line += "\t" + Escape(entry.path) + "\t" + Escape(entry.kept); break;
    case JournalEntry::kRecordLength:
      line += "\t" + Escape(entry.path) + "\t" + std::to_string(entry.length) + "\t" +
              std::to_string(entry.attributes) + "\t" + std::to_string(entry.lastWriteTime);
      break;
    case JournalEntry::kReplaced:
      line += "\t" + Escape(entry.path) + "\t" + Escape(entry.kept) + "\t" + std::to_string(entry.attributes) +
              "\t" + std::to_string(entry.lastWriteTime);
      break;
    case JournalEntry::kCommitted: break;
  }
  return line + "\n";
}

bool ParseJournalEntry(const std::string& line, JournalEntry& entry) {
  std::vector<std::string> fields = SplitFields(line);
  // The first field must be the single kind letter; an empty line fails here.
  if (fields[0].size() != 1) return false;
  JournalEntry parsed;
  // Any byte is cast to a kind; one outside the enum reaches the default case and is refused.
  parsed.kind = static_cast<JournalEntry::Kind>(fields[0][0]);
  switch (parsed.kind) {
    case JournalEntry::kFolderCreated:
    case JournalEntry::kFileCreated:
      if (fields.size() != 2 || !Unescape(fields[1], parsed.path)) return false;
      break;
    case JournalEntry::kMovedAside:
      if (fields.size() != 3 || !Unescape(fields[1], parsed.path) || !Unescape(fields[2], parsed.kept)) return false;
      break;
    case JournalEntry::kRecordLength:
      if (fields.size() != 5 || !Unescape(fields[1], parsed.path) || !ParseNumber(fields[2], parsed.length) ||
          !ParseState(fields[3], fields[4], parsed))
        return false;
      break;
    case JournalEntry::kReplaced:
      if (fields.size() != 5 || !Unescape(fields[1], parsed.path) || !Unescape(fields[2], parsed.kept) ||
          !ParseState(fields[3], fields[4], parsed))
        return false;
      break;
    case JournalEntry::kCommitted:
      if (fields.size() != 1) return false;
      break;
    default: return false;
  }
  // Every kind but the commit mark needs a path; entry is written only after the whole line
  // parsed.
  if (parsed.kind != JournalEntry::kCommitted && parsed.path.empty()) return false;
  entry = parsed;
  return true;
}

std::vector<JournalEntry> ParseJournal(const std::string& bytes) {
  std::vector<JournalEntry> entries;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find('\n', start);
    // A last line without its newline is never taken: it is a note whose write was torn.
    if (end == std::string::npos) return entries;
    JournalEntry entry;
    // The first line that does not parse ends the list, and every line after it is dropped as
    // well.
    if (!ParseJournalEntry(bytes.substr(start, end - start), entry)) return entries;
    entries.push_back(entry);
    start = end + 1;
  }
}

CInstallJournal::~CInstallJournal() {
  // Only the handle is closed; a journal neither committed nor rolled back stays on disk for
  // Recover.
  if (file_) Platform::CloseFile(file_);
}

std::string CInstallJournal::PathIn(const std::string& installDirectory) {
  return CollapseBackslashes(installDirectory + "\\" + kJournalName);
}

bool CInstallJournal::Begin(const std::string& installDirectory, const std::vector<std::string>& createdFolders,
                            const std::vector<std::string>& records) {
  if (file_) return false;
  installDirectory_ = installDirectory;
  path_ = PathIn(installDirectory);
  // A new file is asked for, so a leftover journal makes Begin fail rather than be overwritten.
  file_ = Platform::CreateFile(path_, Platform::kGenericRead | Platform::kGenericWrite, Platform::kShareRead,
                               Platform::kCreateNew, Platform::kAttributeHidden);
  if (!file_) return false;
  std::string header = std::string(kHeader) + "\n";
  std::uint32_t written = 0;
  bool ok = Platform::WriteFile(file_, header.data(), static_cast<std::uint32_t>(header.size()), written) &&
            written == header.size();
  // The header counts as written whole from here, so DropTail keeps it when a later note fails.
  goodLength_ = header.size();
  for (const std::string& folder : createdFolders)
    ok = ok && Append({JournalEntry::kFolderCreated, folder, "", -1, 0, 0}, false);
  for (const std::string& record : records) ok = ok && NoteRecordState(record);
  ok = ok && Platform::FlushFileBuffers(file_) && Platform::SyncFolder(installDirectory);
  if (!ok) {
    // The cause is saved because closing and deleting may change the last error; the caller gets
    // the error that stopped Begin.
    const std::uint32_t error = Platform::GetLastError();
    Platform::CloseFile(file_);
    file_ = nullptr;
    Platform::DeleteFile(path_);
    entries_.clear();
    Platform::SetLastError(error);
  }
  return ok;
}

bool CInstallJournal::Append(const JournalEntry& entry, bool durable) {
  // Without a file, before Begin, the note is kept in memory only.
  if (file_) {
    const std::string line = FormatJournalEntry(entry);
    std::uint32_t written = 0;
    bool ok = Platform::WriteFile(file_, line.data(), static_cast<std::uint32_t>(line.size()), written);
    // A write that reports success but wrote fewer bytes is treated as a full disk.
    if (ok && written != line.size()) {
      Platform::SetLastError(Platform::kErrorDiskFull);
      ok = false;
    }
    ok = ok && (!durable || Platform::FlushFileBuffers(file_));
    if (!ok) {
      // A note that failed must not count later (a commit mark above all):
      // the file goes back to the notes that did.
      const std::uint32_t error = Platform::GetLastError();
      DropTail();
      Platform::SetLastError(error);
      return false;
    }
    // goodLength_ grows only after the line is in, and entries_ just after, so both describe the
    // same notes.
    goodLength_ += line.size();
  }
  entries_.push_back(entry);
  return true;
}

void CInstallJournal::DropTail() {
  // Cutting back to goodLength_ drops a partly written line; the pointer then sits at the end for
  // the next note.
  if (Platform::SetFilePointer(file_, static_cast<std::int64_t>(goodLength_), Platform::kFileBegin, nullptr) &&
      Platform::SetEndOfFile(file_) && Platform::FlushFileBuffers(file_))
    return;
  // The file cannot be cut: it is written anew from the notes that count.
  std::string bytes = std::string(kHeader) + "\n";
  for (const JournalEntry& entry : entries_) bytes += FormatJournalEntry(entry);
  // The rewrite goes to a sibling file first, so the journal on disk is never half written.
  const std::string fresh = path_ + ".tsumiki-new";
  Platform::Handle file = Platform::CreateFile(fresh, Platform::kGenericRead | Platform::kGenericWrite,
                                               Platform::kShareRead, Platform::kCreateAlways, Platform::kAttributeHidden);
  if (!file) return;
  if (File::WriteAllDurably(file, bytes)) {
    Platform::CloseFile(file_);
    file_ = nullptr;
    // On success the fresh file becomes the journal, its handle is kept, and the pointer moves to
    // the end for the next note.
    if (Platform::ReplaceFile(fresh, path_)) {
      file_ = file;
      goodLength_ = bytes.size();
      Platform::SetFilePointer(file_, 0, Platform::kFileEnd, nullptr);
      return;
    }
    // The old journal stays; it is opened again for the rollback's end.
    file_ = Platform::CreateFile(path_, Platform::kGenericRead | Platform::kGenericWrite, Platform::kShareRead,
                                 Platform::kOpenExisting, 0);
  }
  // Reached when the rewrite fails: the fresh file is closed and deleted, and file_ holds the old
  // journal, or null when it could not be opened again.
  Platform::CloseFile(file);
  Platform::DeleteFile(fresh);
}

bool CInstallJournal::NoteFolderCreated(const std::string& folder) {
  // Creation notes are not flushed here; they reach the disk with the next flushing note or the
  // commit mark.
  return Append({JournalEntry::kFolderCreated, folder, "", -1, 0, 0}, false);
}

bool CInstallJournal::NoteFileCreated(const std::string& file) {
  return Append({JournalEntry::kFileCreated, file, "", -1, 0}, false);
}

bool CInstallJournal::NoteMovedAside(const std::string& file, const std::string& kept) {
  // Flushed, because once the original is moved only this note says where it went.
  return Append({JournalEntry::kMovedAside, file, kept, -1, 0}, true);
}

bool CInstallJournal::NoteRecordState(const std::string& record) {
  // Only the first note of a record counts: it holds the state from before this installation
  // changed it.
  for (const JournalEntry& entry : entries_)
    if (entry.kind == JournalEntry::kRecordLength && entry.path == record) return true;
  // Read from the folder's entry: no open, so a reader holding the file
  // without sharing does not stop the note.
  const std::uint32_t attributes = Platform::GetFileAttributes(record);
  // An absent record is noted with length -1 and attributes 0, which CutRecord turns into deleting
  // it.
  std::int64_t length = -1;
  Platform::FindData data;
  if (attributes != Platform::kInvalidAttributes) {
    Platform::Handle search = Platform::FindFirstFile(record, data);
    if (!search) return false;
    Platform::FindClose(search);
    // The size joins two 32-bit halves: sizeHigh 1 and sizeLow 16 give 4294967312 bytes.
    length = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.sizeHigh) << 32) | data.sizeLow);
  }
  return Append({JournalEntry::kRecordLength, record, "", length,
                 attributes == Platform::kInvalidAttributes ? 0 : attributes, data.lastWriteTime},
                file_ != nullptr);
}

bool CInstallJournal::NoteReplaced(const std::string& file, const std::string& kept, std::uint32_t attributes,
                                   std::uint64_t lastWriteTime) {
  return Append({JournalEntry::kReplaced, file, kept, -1, attributes, lastWriteTime}, true);
}

bool CInstallJournal::Commit() {
  // A second Commit does nothing and reports success.
  if (committed_) return true;
  if (!Append({JournalEntry::kCommitted, "", "", -1, 0}, true)) return false;
  // committed_ is set once the mark is on disk, even when deleting kept copies below fails; Commit
  // still succeeds and RollBack is refused from now on.
  committed_ = true;
  FinishCommit();
  return true;
}

bool CInstallJournal::FinishCommit() {
  bool all = true;
  for (const JournalEntry& entry : entries_) {
    // Only moved-aside and replaced notes have kept copies; created files and grown records stay
    // as the installation left them.
    if (entry.kind != JournalEntry::kMovedAside && entry.kind != JournalEntry::kReplaced) continue;
    if (!DeleteOurs(entry.kept)) all = false;
  }
  // A kept copy that could not go keeps the journal: the next start deletes it.
  if (all) CloseAndRemove();
  return all;
}

bool CInstallJournal::RollBack() {
  if (committed_) return false;
  // Set before trying, so IsSettled holds even when the rollback fails.
  rollBackTried_ = true;
  return UndoAll();
}

bool CInstallJournal::UndoAll() {
  bool all = true;
  std::vector<std::string> foldersAfterJournal;
  // Newest first, so a file created in a new folder is removed before that folder.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (entry->kind == JournalEntry::kFolderCreated && !installDirectory_.empty() &&
        HoldsJournal(entry->path, installDirectory_)) {
      foldersAfterJournal.push_back(entry->path);
      continue;
    }
    if (!Undo(*entry)) all = false;
  }
  // A failed undo keeps the journal and entries_, so a later Recover tries every step again; each
  // undo accepts a step already undone.
  if (!all) return false;
  CloseAndRemove();
  // Results are ignored: the journal is already gone, so nothing could retry these folders.
  for (const std::string& folder : foldersAfterJournal) RemoveOurFolder(folder);
  return true;
}

void CInstallJournal::CloseAndRemove() {
  if (file_) {
    Platform::CloseFile(file_);
    file_ = nullptr;
  }
  if (!path_.empty()) {
    // Normal attributes clear the hidden and any read-only bit before the delete; the folder sync
    // makes the removal durable.
    Platform::SetFileAttributes(path_, Platform::kAttributeNormal);
    Platform::DeleteFile(path_);
    Platform::SyncFolder(installDirectory_);
  }
  entries_.clear();
}

CInstallJournal::Outcome CInstallJournal::Recover(const std::string& installDirectory,
                                                  const std::vector<std::string>& allowedPlaces) {
  const std::string path = PathIn(installDirectory);
  // No journal means the last run left nothing to finish.
  if (!Exists(path)) return Outcome::kNothing;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return Outcome::kFailed;
  const std::string header = std::string(kHeader) + "\n";
  CInstallJournal journal;
  journal.installDirectory_ = installDirectory;
  journal.path_ = path;
  if (bytes.size() < header.size()) {
    // Torn while it was begun: no step had started.
    if (header.compare(0, bytes.size(), bytes) != 0) return Outcome::kFailed;
    journal.CloseAndRemove();
    return Outcome::kNothing;
  }
  if (bytes.compare(0, header.size(), header) != 0) return Outcome::kFailed;
  journal.entries_ = ParseJournal(bytes.substr(header.size()));
  std::vector<std::string> allowed = allowedPlaces;
  // The installation folder is always an allowed place, besides the caller's.
  allowed.push_back(installDirectory);
  bool committed = false;
  // Every note is checked before any is acted on, so one bad path leaves the whole journal and
  // disk untouched.
  for (const JournalEntry& entry : journal.entries_) {
    if (entry.kind == JournalEntry::kCommitted) {
      committed = true;
      continue;
    }
    // Folders above the installation folder may have been made for it.
    const bool above = entry.kind == JournalEntry::kFolderCreated && HoldsJournal(entry.path, installDirectory);
    // Refused when outside every place, holding a .. part, or passing through a linked folder
    // inside a place.
    if (!above && (!IsAllowedPath(entry.path, allowed) || PassesThroughLink(entry.path, allowed)))
      return Outcome::kFailed;
    // A kept copy must sit beside its path, named after it with .tsumiki- added.
    if (!entry.kept.empty() && !StartsWith(entry.kept, entry.path + ".tsumiki-")) return Outcome::kFailed;
  }
  // A commit mark anywhere means the installation stands: only the kept copies and the journal are
  // deleted; otherwise every noted step is undone.
  if (committed) return journal.FinishCommit() ? Outcome::kCompleted : Outcome::kFailed;
  return journal.UndoAll() ? Outcome::kRolledBack : Outcome::kFailed;
}

}  // namespace Tsumiki::Base::Auxiliary
