// The undo log of one installation. While an installation runs, a hidden
// journal file in the installation folder lists every step that changed the
// destination or a record, each written before its step happens: folders and
// files created, originals moved aside, the length of a record file before it
// grew, the old bytes of a record file replaced whole. Rolling back undoes the
// steps newest first; committing marks the installation as standing, deletes
// the kept originals and the journal. A journal found at the next start means
// an interrupted installation: Recover finishes what the journal says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace Tsumiki::Base::Auxiliary {

struct JournalEntry {
  enum Kind : char {
    kFolderCreated = 'D',
    kFileCreated = 'N',
    kMovedAside = 'M',    // path's original is kept at `kept`
    kRecordLength = 'L',  // path was `length` bytes long (-1: absent)
    kReplaced = 'R',      // path's old bytes are kept whole at `kept`
    kCommitted = 'C',
  };
  Kind kind;
  std::string path;
  std::string kept;
  std::int64_t length = -1;
  // The DOS attributes and last write time the record file had
  // (kRecordLength, kReplaced).
  std::uint32_t attributes = 0;
  std::uint64_t lastWriteTime = 0;

  bool operator==(const JournalEntry& other) const {
    return kind == other.kind && path == other.path && kept == other.kept && length == other.length &&
           attributes == other.attributes && lastWriteTime == other.lastWriteTime;
  }
};

// One line of the journal file and back. Parsing refuses anything that is not
// a whole entry.
std::string FormatJournalEntry(const JournalEntry& entry);
bool ParseJournalEntry(const std::string& line, JournalEntry& entry);
// Every whole entry of a journal's bytes, up to the first line that is not
// one (a torn last line is the step that never started).
std::vector<JournalEntry> ParseJournal(const std::string& bytes);

class CInstallJournal;

// The folders of a path that do not exist yet, outermost first, never a
// drive itself.
std::vector<std::string> MissingFolders(const std::string& folder);
// Creates a folder and every missing folder above it, each noted in the
// journal first. False (last error set) when one cannot be made.
bool CreateFoldersNoted(CInstallJournal& journal, const std::string& folder);

class CInstallJournal {
 public:
  // A journal in memory only, until Begin.
  CInstallJournal() = default;
  ~CInstallJournal();
  CInstallJournal(const CInstallJournal&) = delete;
  CInstallJournal& operator=(const CInstallJournal&) = delete;

  // The journal's name in an installation folder.
  static std::string PathIn(const std::string& installDirectory);

  // Creates the journal file in the installation folder. `createdFolders`
  // are the folders made for it, outermost first; `records` the record files
  // this installation may change, whose present lengths are noted. False
  // (last error set) when the journal cannot be made durable.
  bool Begin(const std::string& installDirectory, const std::vector<std::string>& createdFolders,
             const std::vector<std::string>& records);
  bool IsBegun() const { return file_ != nullptr; }

  // Each is noted before its step. False (last error set) when the note
  // could not be written: the step must not be taken then.
  bool NoteFolderCreated(const std::string& folder);
  bool NoteFileCreated(const std::string& file);
  bool NoteMovedAside(const std::string& file, const std::string& kept);
  // A record file about to grow: its length, attributes and last write time
  // now (length -1: absent), unless the file is noted already.
  bool NoteRecordState(const std::string& file);
  // A record file about to be replaced whole; `kept` already holds its old
  // bytes, on stable storage.
  bool NoteReplaced(const std::string& file, const std::string& kept, std::uint32_t attributes,
                    std::uint64_t lastWriteTime);

  // Marks the installation as standing (on stable storage), then deletes the
  // kept originals and the journal. False when the mark could not be
  // written: nothing is committed and a rollback is still possible.
  bool Commit();
  // Committed, or a rollback was tried: the run has decided.
  bool IsSettled() const { return committed_ || rollBackTried_; }
  // Undoes every noted step, newest first, and removes the journal. False
  // when a step could not be undone: the journal then stays (the next start
  // finishes the rollback).
  bool RollBack();
  const std::vector<JournalEntry>& Entries() const { return entries_; }

  enum class Outcome { kNothing, kRolledBack, kCompleted, kFailed };
  // Finishes an interrupted installation in this folder: rolled back, or
  // completed when it had committed. Refuses (kFailed) a journal that names
  // a path outside the places an installation writes.
  static Outcome Recover(const std::string& installDirectory, const std::vector<std::string>& allowedFolders);

 private:
  bool Append(const JournalEntry& entry, bool durable);
  // Cuts the file back to the notes that were written whole.
  void DropTail();
  bool UndoAll();
  bool FinishCommit();
  void CloseAndRemove();

  std::string installDirectory_;
  std::string path_;
  Platform::Handle file_ = nullptr;
  std::uint64_t goodLength_ = 0;
  std::vector<JournalEntry> entries_;
  bool committed_ = false;
  bool rollBackTried_ = false;
};

}  // namespace Tsumiki::Base::Auxiliary
