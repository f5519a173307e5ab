// An installation under its journal that ends abruptly at a chosen file
// operation (the test runner as its own child, ended on the spot by the fault
// seam, as a kill or a power cut would end it), then recovered as the next
// start does. Before the commit mark the destination and both records come
// back byte for byte, with their hidden and read-only attributes; after it
// the installation stands and only the kept originals and the journal go.
// Also the boxes that tell the user what the recovery did.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/auxiliary/install_journal.h"
#include "base/auxiliary/install_recovery.h"
#include "base/auxiliary/setup_helper2.h"
#include "base/auxiliary/setup_information.h"
#include "platform/dialog.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "platform/find.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"
#include "tests/unit/message_box_recorder.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::Auxiliary::CInstallJournal;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Base::Auxiliary::SetupInformationRecord;
using Tsumiki::Platform::FaultOperation;
using Tsumiki::Testing::MessageBoxRecorder;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::RunChild;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;
using Outcome = CInstallJournal::Outcome;

constexpr std::uint32_t kKeptAttributes =
    Platform::kAttributeReadonly | Platform::kAttributeHidden | Platform::kAttributeDirectory;

// The copy in the order the installer lists it: two originals overwritten
// (one hidden and read-only), a file of several blocks, new folders.
const std::vector<std::string> kCopied = {"keep.txt", "sub\\secret.ini", "big.bin", "fresh\\deep\\a.txt"};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 4093);
  return bytes;
}

// The folders of one installation inside a scratch root.
struct Places {
  explicit Places(const std::string& root) : root(root) {}
  std::string Src(const std::string& relative) const { return root + "\\src\\" + relative; }
  std::string Dst(const std::string& relative = "") const { return root + "\\dst" + (relative.empty() ? "" : "\\" + relative); }
  std::string InfoFolder() const { return root + "\\info"; }
  std::string Info() const { return InfoFolder() + "\\Information.reg"; }
  std::string Uninstall() const { return Dst("uninstall.ini"); }
  std::string Journal() const { return CInstallJournal::PathIn(Dst()); }
  std::string root;
};

bool AddAttributes(const std::string& path, std::uint32_t attributes) {
  const std::uint32_t now = Platform::GetFileAttributes(path);
  return now != Platform::kInvalidAttributes && Platform::SetFileAttributes(path, (now & ~Platform::kAttributeNormal) | attributes);
}

// Sources, a destination holding an earlier installation's files and its
// uninstall record, and a setup-information file with the base product.
bool LayOut(const TempTree& tree) {
  std::string information;
  SetupInformationRecord base;
  base.Title = "Base";
  base.Directory = "C:\\Base";
  base.ExecutePath = "C:\\Base\\game.exe";
  base.Flag = true;
  const Places at(tree.Root());
  return tree.WriteFile("src\\keep.txt", "new keep\r\n") && tree.WriteFile("src\\sub\\secret.ini", "new secret") &&
         tree.WriteFile("src\\big.bin", Pattern(200 * 1024 + 17)) && tree.WriteFile("src\\fresh\\deep\\a.txt", "fresh") &&
         tree.WriteFile("dst\\keep.txt", "old keep") && tree.WriteFile("dst\\sub\\secret.ini", "old secret") &&
         tree.WriteFile("dst\\other.txt", "untouched") &&
         tree.WriteFile("dst\\uninstall.ini", "#AppName,Base\r\n#UninstallFile\r\n##\r\n#UninstallDirectory\r\n##\r\n") &&
         Tsumiki::Base::Auxiliary::MergeSetupInformationBytes(information, base) &&
         tree.WriteFile("info\\Information.reg", information) &&
         AddAttributes(at.Dst("sub\\secret.ini"), Platform::kAttributeHidden | Platform::kAttributeReadonly) &&
         AddAttributes(at.Uninstall(), Platform::kAttributeHidden) && AddAttributes(at.Info(), Platform::kAttributeHidden);
}

// Every file and folder below a folder: its bytes (with the scratch root
// written as "<root>", so two trees compare; a large file by its size and
// hash) and the attributes that matter.
using Snapshot = std::map<std::string, std::string>;

std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void AddToSnapshot(const std::string& root, const std::string& folder, const std::string& relative, Snapshot& out) {
  Platform::FindData data;
  Platform::Handle search = Platform::FindFirstFile(folder + "\\*", data);
  for (bool found = search != nullptr; found; found = Platform::FindNextFile(search, data)) {
    if (data.name == "." || data.name == "..") continue;
    const std::string path = folder + "\\" + data.name, name = relative + "\\" + data.name;
    const std::uint32_t attributes = Platform::GetFileAttributes(path) & kKeptAttributes;
    std::string bytes;
    if (attributes & Platform::kAttributeDirectory) {
      AddToSnapshot(root, path, name, out);
    } else {
      bytes = ReadFileBytes(path);
      for (std::size_t at; (at = bytes.find(root)) != std::string::npos;) bytes.replace(at, root.size(), "<root>");
      if (bytes.size() > 256) bytes = std::to_string(bytes.size()) + " bytes, FNV-1a " + std::to_string(Fnv1a(bytes));
    }
    out[name] = "attributes " + std::to_string(attributes) + ": " + bytes;
  }
  if (search) Platform::FindClose(search);
}

Snapshot SnapshotOf(const Places& at) {
  Snapshot snapshot;
  AddToSnapshot(at.root, at.Dst(), "dst", snapshot);
  AddToSnapshot(at.root, at.InfoFolder(), "info", snapshot);
  return snapshot;
}

// The operation counts at the end of each phase of the child's installation.
constexpr unsigned kOperations = static_cast<unsigned>(FaultOperation::Count);

std::string PhaseRecord(const char* phase) {
  std::string record = phase;
  for (unsigned i = 0; i < kOperations; ++i)
    record += " " + std::to_string(Platform::FaultCallsSeen(static_cast<FaultOperation>(i)));
  return record;
}

std::map<std::string, std::vector<std::uint32_t>> ParsePhases(const std::vector<std::string>& records) {
  std::map<std::string, std::vector<std::uint32_t>> phases;
  for (const std::string& record : records) {
    std::size_t space = record.find(' ');
    std::vector<std::uint32_t>& counts = phases[record.substr(0, space)];
    while (space != std::string::npos) {
      counts.push_back(static_cast<std::uint32_t>(std::stoul(record.substr(space + 1))));
      space = record.find(' ', space + 1);
    }
  }
  return phases;
}

// Child: the installer's steps under a journal, with the fault armed (a plan,
// or "count" to only count): begin, copy, make durable, merge the
// setup-information record, append the uninstall record, commit. Records the
// counts after each phase; a crash leaves no records at all.
int InstallUnderJournal(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  if (arguments.size() != 2) return 2;
  const Places at(arguments[0]);
  Platform::FaultPlan plan;  // call 0: count only
  if (arguments[1] != "count" && !Platform::ParseFaultPlan(arguments[1], plan)) return 2;
  MessageBoxRecorder boxes;  // a box would end the copy, never wait for a person
  Platform::ArmFault(plan);

  CInstallJournal journal;
  if (!journal.Begin(at.Dst(), {}, {at.Uninstall(), at.Info()})) return 10;
  records.push_back(PhaseRecord("begun"));
  CSetupHelper2 helper(at.InfoFolder());
  helper.SetJournal(&journal);
  helper.SetAppName("Title");
  helper.SetSourceDirectory(at.root + "\\src");
  helper.SetInstallDirectory(at.Dst());
  std::uint64_t total = 0;
  for (const std::string& file : kCopied) {
    helper.AddFile(file);
    total += ReadFileBytes(at.Src(file)).size();
  }
  helper.SetTotalSize(total);
  if (!helper.Start()) return 11;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!helper.IsFinished() && !helper.IsAborted() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  helper.Terminate();
  if (!helper.IsFinished() || helper.IsAborted()) return 12;
  records.push_back(PhaseRecord("copied"));
  SetupInformationRecord record;
  record.Title = "Title";
  record.Directory = at.Dst();
  if (!helper.MakeCopyDurable() || !helper.WriteSetupInformation(record)) return 13;
  records.push_back(PhaseRecord("information"));
  if (!helper.WriteUninstallRecord("uninstall.ini")) return 14;
  records.push_back(PhaseRecord("uninstall"));
  if (!helper.Commit()) return 15;
  records.push_back(PhaseRecord("committed"));
  return 0;
}

const bool registered = Tsumiki::Testing::RegisterChildMode("install-under-journal", InstallUnderJournal);

TEST(InterruptedInstallation, RecoveryUndoesEverythingBeforeTheCommitMarkAndFinishesAfterIt) {
  // A whole installation first: the counts of each phase and the state it leaves.
  TempTree whole;
  ASSERT_TRUE(LayOut(whole));
  const Places wholeAt(whole.Root());
  const Snapshot before = SnapshotOf(wholeAt);
  auto child = RunChild("install-under-journal", "\"" + whole.Root() + "\" count");
  ASSERT_TRUE(child.started);
  ASSERT_EQ(child.exitCode, 0u);
  const auto phases = ParsePhases(child.records);
  ASSERT_EQ(phases.size(), 5u);
  const Snapshot installed = SnapshotOf(wholeAt);
  ASSERT_NE(installed, before);
  EXPECT_EQ(Platform::GetFileAttributes(wholeAt.Journal()), Platform::kInvalidAttributes);
  EXPECT_EQ(ReadFileBytes(wholeAt.Dst("sub\\secret.ini")), "new secret");

  struct Case {
    const char* label;
    FaultOperation operation;
    const char* phase;  // counted from the end of this phase ...
    int offset;         // ... this many calls on; 0: the phase's own last call
    Outcome outcome;
    bool journalHidden = true;  // unhidden just before it is deleted
  };
  const std::vector<Case> cases = {
      {"first note of the copy", FaultOperation::WriteFile, "begun", 1, Outcome::kRolledBack},
      {"hidden read-only original noted, not yet moved aside", FaultOperation::MoveFile, "begun", 2,
       Outcome::kRolledBack},
      {"in the middle of the large file", FaultOperation::WriteFile, "begun", 10, Outcome::kRolledBack},
      {"old setup information kept, new one not in place", FaultOperation::ReplaceFile, "copied", 1,
       Outcome::kRolledBack},
      {"setup information replaced, uninstall record not yet", FaultOperation::WriteFile, "information", 1, Outcome::kRolledBack},
      {"uninstall record appended, not yet flushed", FaultOperation::FlushFileBuffers, "uninstall", 0,
       Outcome::kRolledBack},
      {"commit mark being written", FaultOperation::WriteFile, "uninstall", 1, Outcome::kRolledBack},
      {"committed, kept originals not yet deleted", FaultOperation::DeleteFile, "uninstall", 1, Outcome::kCompleted},
      {"kept originals deleted, journal not yet", FaultOperation::DeleteFile, "committed", 0, Outcome::kCompleted,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const unsigned index = static_cast<unsigned>(c.operation);
    const std::uint32_t call = phases.at(c.phase)[index] + c.offset;
    ASSERT_GT(call, 0u);

    TempTree tree;
    ASSERT_TRUE(LayOut(tree));
    const Places at(tree.Root());
    ASSERT_EQ(SnapshotOf(at), before);
    const std::string plan = std::string(Platform::FaultOperationName(c.operation)) + ":" + std::to_string(call) + ":crash";
    child = RunChild("install-under-journal", "\"" + tree.Root() + "\" " + plan);
    ASSERT_TRUE(child.started);
    EXPECT_TRUE(child.records.empty()) << "the child was not ended at " << plan;
    // The journal outlives the process.
    const std::uint32_t journal = Platform::GetFileAttributes(at.Journal());
    ASSERT_NE(journal, Platform::kInvalidAttributes);
    EXPECT_EQ((journal & Platform::kAttributeHidden) != 0, c.journalHidden);

    EXPECT_EQ(CInstallJournal::Recover(at.Dst(), {at.InfoFolder()}), c.outcome);
    EXPECT_EQ(SnapshotOf(at), c.outcome == Outcome::kCompleted ? installed : before);
    EXPECT_EQ(CInstallJournal::Recover(at.Dst(), {at.InfoFolder()}), Outcome::kNothing);
  }
}

TEST(InterruptedInstallation, BoxTellsWhatTheRecoveryDid) {
  const Platform::WindowHandle owner = reinterpret_cast<Platform::WindowHandle>(0x77);
  enum class Journal { kNone, kInterrupted, kCommitted, kNamesAPlaceOutside };
  struct Case {
    const char* label;
    Journal journal;
    bool proceeds;
    const char* text;  // null: no box
    const char* caption;
    std::uint32_t style;
  };
  const std::vector<Case> cases = {
      {"no journal", Journal::kNone, true, nullptr, nullptr, 0},
      {"interrupted", Journal::kInterrupted, true,
       "前回のインストールが中断されていたため、インストール前の状態に戻しました。", "確認",
       Platform::kMbIconInformation},
      {"committed", Journal::kCommitted, true,
       "前回のインストールの後処理が中断されていたため、その処理を完了しました。", "確認",
       Platform::kMbIconInformation},
      {"names a place outside", Journal::kNamesAPlaceOutside, false, "", "エラー", Platform::kMbIconError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile("dst\\a.txt", "old a"));
    const Places at(tree.Root());
    const std::string kept = at.Dst("a.txt.tsumiki-backup-0");
    if (c.journal != Journal::kNone) {
      CInstallJournal journal;
      ASSERT_TRUE(journal.Begin(at.Dst(), {}, {}));
      ASSERT_TRUE(journal.NoteMovedAside(at.Dst("a.txt"), kept));
      ASSERT_TRUE(Platform::MoveFile(at.Dst("a.txt"), kept));
      ASSERT_TRUE(journal.NoteFileCreated(at.Dst("a.txt")));
      ASSERT_TRUE(tree.WriteFile("dst\\a.txt", "new a"));
      if (c.journal == Journal::kNamesAPlaceOutside) {
        ASSERT_TRUE(journal.NoteFileCreated(tree.Path("elsewhere.txt")));
      }
      if (c.journal == Journal::kCommitted) {
        // The kept original cannot go yet: the journal stays, committed.
        Platform::FaultPlan plan;
        plan.operation = FaultOperation::DeleteFile;
        plan.call = 1;
        plan.error = Platform::kErrorAccessDenied;
        Platform::ArmFault(plan);
        EXPECT_TRUE(journal.Commit());
        Platform::DisarmFault();
      }
    }
    MessageBoxRecorder boxes;
    EXPECT_EQ(Tsumiki::Base::Auxiliary::RecoverInterruptedInstallation(at.Dst(), owner), c.proceeds);
    const auto shown = boxes.Boxes();
    if (!c.text) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].caption, c.caption);
    EXPECT_EQ(shown[0].style, c.style);
    if (*c.text) {
      EXPECT_EQ(shown[0].text, c.text);
    } else {
      EXPECT_NE(shown[0].text.find(at.Journal()), std::string::npos) << shown[0].text;
    }
    // Rolled back: the original; completed: the new file; refused: untouched, journal kept.
    EXPECT_EQ(ReadFileBytes(at.Dst("a.txt")), c.journal == Journal::kInterrupted ? "old a" : "new a");
    EXPECT_EQ(Platform::GetFileAttributes(kept) != Platform::kInvalidAttributes,
              c.journal == Journal::kNamesAPlaceOutside);
    EXPECT_EQ(Platform::GetFileAttributes(at.Journal()) != Platform::kInvalidAttributes,
              c.journal == Journal::kNamesAPlaceOutside);
  }
}

}  // namespace
