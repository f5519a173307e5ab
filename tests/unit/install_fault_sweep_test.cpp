// A whole installation (journal, copy pass, records, commit) over a
// destination that already holds files, with one fault placed at every
// reachable call of each file operation in turn. Answered Cancel, the
// destination and the records end byte for byte as before; answered Retry
// once, as a fault-free installation leaves them. Whatever a fault breaks in
// the rollback itself, the next start's recovery finishes. The boxes name
// the failed call and carry the system text of the injected error.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/auxiliary/install_journal.h"
#include "base/auxiliary/setup_helper2.h"
#include "installer/command_line.h"
#include "installer/completion_steps.h"
#include "platform/dialog.h"
#include "platform/error_text.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "tests/unit/message_box_recorder.h"
#include "tests/unit/temp_tree.h"
#include "tests/unit/tree_snapshot.h"

namespace {

using Tsumiki::Base::Auxiliary::CInstallJournal;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Testing::DescribeDifference;
using Tsumiki::Testing::MessageBoxRecorder;
using Tsumiki::Testing::RecordedBox;
using Tsumiki::Testing::TakeSnapshot;
using Tsumiki::Testing::TempTree;
using Tsumiki::Testing::TreeSnapshot;
namespace Platform = Tsumiki::Platform;
namespace Installer = Tsumiki::Installer;
using Platform::FaultOperation;

std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 13 + i / 97);
  return bytes;
}

// Equal but for the last write times, which a file written anew has its own.
bool SameIgnoringTimes(TreeSnapshot a, TreeSnapshot b) {
  for (auto& [name, entry] : a) entry.lastWriteTime = 0;
  for (auto& [name, entry] : b) entry.lastWriteTime = 0;
  return a == b;
}

// What one installation came to.
struct RunResult {
  bool began = false;
  std::vector<RecordedBox> boxes;
};

class InstallFaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.WriteFile("src\\big.bin", Bytes(40000, 'b')));
    ASSERT_TRUE(tree_.WriteFile("src\\sub\\deeper\\small.txt", "small"));
    ASSERT_TRUE(tree_.WriteFile("src\\sub\\settings.ini", "[s]\r\n"));
    ASSERT_TRUE(tree_.WriteFile("src\\old.txt", "the new old.txt"));
    ASSERT_TRUE(tree_.WriteFile("src\\empty.bin", ""));
    original_ = MakeOriginalState();
  }

  std::string Src(const std::string& relative) const { return tree_.Path("src\\" + relative); }
  std::string Dst() const { return tree_.Path("dst"); }
  std::string Records() const { return tree_.Path("records"); }

  // The user's files before any installation: an original the copy
  // replaces (read-only and hidden), one it leaves, an uninstall record
  // without its last CR LF and a setup-information file of another product.
  TreeSnapshot MakeOriginalState() {
    EXPECT_TRUE(tree_.WriteFile("dst\\old.txt", "the user's own old.txt"));
    EXPECT_TRUE(Platform::SetFileAttributes(tree_.Path("dst\\old.txt"),
                                            Platform::kAttributeReadonly | Platform::kAttributeHidden));
    EXPECT_TRUE(tree_.WriteFile("dst\\save\\slot1.dat", "progress"));
    EXPECT_TRUE(tree_.WriteFile("dst\\uninstall.ini", "#AppName,Base\r\n#UninstallFile\r\n##"));
    std::string other(4 + 1044, '\0');
    other[0] = 1;
    other.replace(4, 5, "Other");
    EXPECT_TRUE(tree_.WriteFile("records\\Information.reg", other));
    EXPECT_TRUE(Platform::SetFileAttributes(tree_.Path("records\\Information.reg"), Platform::kAttributeHidden));
    // As setup leaves them before it starts the installer.
    EXPECT_TRUE(Platform::SetFileAttributes(Records(), Platform::kAttributeDirectory | Platform::kAttributeHidden));
    return State();
  }

  TreeSnapshot State() const {
    TreeSnapshot state = TakeSnapshot(tree_.Root());
    // The source is only read.
    for (auto it = state.begin(); it != state.end();) it = it->first.rfind("src", 0) == 0 ? state.erase(it) : ++it;
    return state;
  }

  Installer::InstallerArguments Arguments() const {
    Installer::InstallerArguments arguments;
    arguments[Installer::kDialogStyle] = "f";
    arguments[Installer::kProductTitle] = "Title";
    arguments[Installer::kSourceFolder] = tree_.Path("src");
    arguments[Installer::kDestinationFolder] = Dst();
    arguments[Installer::kProgramFileName] = "game.exe";
    arguments[Installer::kUninstallerName] = "uninstall.exe";
    arguments[Installer::kDesktopShortcutFlag] = "f";
    arguments[Installer::kStartMenuFlag] = "f";
    return arguments;
  }

  // One installation as the installer's elevated instance runs it, without
  // its dialogs: journal, copy, completion or rollback.
  RunResult Install(std::deque<int> answers) {
    MessageBoxRecorder recorder(std::move(answers));
    RunResult run;
    {
      CInstallJournal journal;
      run.began = journal.Begin(Dst(), {}, {Dst() + "\\uninstall.ini", Records() + "\\Information.reg"});
      if (run.began) {
        CSetupHelper2 worker(Records());
        worker.SetJournal(&journal);
        worker.SetAppName("Title");
        worker.SetSourceDirectory(tree_.Path("src"));
        worker.SetInstallDirectory(Dst());
        std::uint64_t total = 0;
        for (const char* file : {"big.bin", "sub\\deeper\\small.txt", "sub\\settings.ini", "old.txt", "empty.bin"}) {
          worker.AddFile(file);
          total += Tsumiki::Testing::ReadFileBytes(Src(file)).size();
        }
        worker.SetTotalSize(total);
        bool done = worker.Start();
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (done && !worker.IsFinished() && !worker.IsAborted() && std::chrono::steady_clock::now() < limit)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::string failure;
        done = done && !worker.IsAborted() &&
               Installer::CompleteInstallation(worker, Arguments(), {Dst() + "\\sub\\settings.ini"}, failure);
        // The run shows the failure in a box before it rolls back.
        if (!failure.empty()) Platform::MessageBox(nullptr, failure, "エラー", Platform::kMbIconError);
        if (!done) worker.Cancel();
      }
    }
    Platform::DisarmFault();
    run.boxes = recorder.Boxes();
    // The next start finishes whatever the run could not.
    CInstallJournal::Recover(Dst(), {Records()});
    return run;
  }

  // Back to the user's files for the next run.
  void Restore() {
    CInstallJournal::Recover(Dst(), {Records()});
    tree_.Remove("dst");
    tree_.Remove("records");
    EXPECT_TRUE(SameIgnoringTimes(MakeOriginalState(), original_));
  }

  TempTree tree_;
  TreeSnapshot original_;
};

// Which error a fault in each operation carries, and how many calls in a row
// fail: the file layer tries a read or write several times before it gives up.
struct Sweep {
  FaultOperation operation;
  std::uint32_t error;
};

const Sweep kSweeps[] = {
    {FaultOperation::CreateFile, Platform::kErrorAccessDenied},
    {FaultOperation::ReadFile, Platform::kErrorInvalidData},
    {FaultOperation::WriteFile, Platform::kErrorDiskFull},
    {FaultOperation::GetFileSize, Platform::kErrorAccessDenied},
    {FaultOperation::SetEndOfFile, Platform::kErrorDiskFull},
    {FaultOperation::FlushFileBuffers, Platform::kErrorDiskFull},
    {FaultOperation::MoveFile, Platform::kErrorAccessDenied},
    {FaultOperation::ReplaceFile, Platform::kErrorAccessDenied},
    {FaultOperation::DeleteFile, Platform::kErrorAccessDenied},
    {FaultOperation::SetFileAttributes, Platform::kErrorAccessDenied},
    {FaultOperation::CreateDirectory, Platform::kErrorAccessDenied},
    {FaultOperation::RemoveDirectory, Platform::kErrorAccessDenied},
    {FaultOperation::SyncFolder, Platform::kErrorAccessDenied},
    {FaultOperation::SyncFileSystem, Platform::kErrorDiskFull},
};

bool IsRetryBox(const RecordedBox& box) { return (box.style & Platform::kMbRetryCancel) == Platform::kMbRetryCancel; }

// Every box of a fault names the failed call and, where it reports the
// system's text, carries the injected error's.
void ExpectBoxesOfTheFault(const RunResult& run, std::uint32_t error) {
  const std::string systemText = "WindowsError:" + Platform::SystemErrorText(error);
  for (const RecordedBox& box : run.boxes) {
    SCOPED_TRACE(box.caption + ": " + box.text);
    static const char* const kCaptions[] = {"FileCreateError", "FileLoadError", "ReadFileError", "WriteFileError",
                                            "GetFileSizeError", "エラー"};
    bool known = false;
    for (const char* caption : kCaptions) known = known || box.caption == caption;
    EXPECT_TRUE(known);
    // These two boxes report no system text.
    if (box.caption != "GetFileSizeError" && box.text != "レジストリファイルがオープンできません。") {
      EXPECT_NE(box.text.find(systemText), std::string::npos) << systemText;
    }
  }
}

// The step that puts the copy on stable storage comes before any record:
// when the system reports that it could not (a write that failed on the way
// to the disk), the run shows one error box and rolls back, and neither
// uninstall.ini nor Information.reg gains a byte. Retrying is no cure: the
// system reports a lost write once.
TEST_F(InstallFaultSweep, DurabilityStepFailingRollsBackWithABoxAndRecordsNothing) {
  Platform::ArmFault({FaultOperation::SyncFileSystem, 1, 1, Platform::kErrorDiskFull, Platform::FaultAction::Fail});
  const RunResult run = Install({Platform::kIdRetry});
  EXPECT_TRUE(Platform::FaultFired());
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, "エラー");
  EXPECT_FALSE(IsRetryBox(run.boxes[0]));
  EXPECT_EQ(run.boxes[0].text.rfind(Dst() + "\n", 0), 0u) << run.boxes[0].text;
  EXPECT_NE(run.boxes[0].text.find("インストール記録の書き込みに失敗しました。"), std::string::npos);
  EXPECT_NE(run.boxes[0].text.find("WindowsError:" + Platform::SystemErrorText(Platform::kErrorDiskFull)),
            std::string::npos);
  EXPECT_EQ(State(), original_) << DescribeDifference(original_, State());
}

TEST_F(InstallFaultSweep, EveryFaultEndsInTheOldStateOrTheWholeInstallation) {
  // A fault-free installation: the complete state, and how often each
  // operation is called on the way (a plan that only counts).
  Platform::ArmFault({FaultOperation::CreateFile, 0, 1, 0, Platform::FaultAction::Fail});
  const RunResult clean = Install({});
  ASSERT_TRUE(clean.began);
  EXPECT_TRUE(clean.boxes.empty());
  std::uint32_t calls[static_cast<unsigned>(FaultOperation::Count)] = {};
  for (unsigned i = 0; i < static_cast<unsigned>(FaultOperation::Count); ++i)
    calls[i] = Platform::FaultCallsSeen(static_cast<FaultOperation>(i));
  const TreeSnapshot complete = State();
  ASSERT_NE(complete, original_);
  Restore();

  unsigned points = 0, rolledBack = 0, retried = 0;
  std::set<std::string> captions;
  for (const Sweep& sweep : kSweeps) {
    const std::uint32_t reachable = calls[static_cast<unsigned>(sweep.operation)];
    for (std::uint32_t call = 1; call <= reachable; ++call) {
      // A passing fault answered Cancel, a lasting one answered Cancel, and a
      // passing one answered Retry once.
      const struct {
        const char* answer;
        std::uint32_t times;
        std::deque<int> answers;
      } variants[] = {{"cancel", 1, {}}, {"cancel, lasting", 12, {}}, {"retry", 1, {Platform::kIdRetry}}};
      for (const auto& variant : variants) {
        SCOPED_TRACE(std::string(Platform::FaultOperationName(sweep.operation)) + " call " + std::to_string(call) +
                     ", " + variant.answer);
        ++points;
        const TreeSnapshot before = State();
        Platform::ArmFault({sweep.operation, call, variant.times, sweep.error, Platform::FaultAction::Fail});
        RunResult run = Install(variant.answers);
        const TreeSnapshot state = State();
        const bool old = state == before;
        const bool whole = SameIgnoringTimes(state, complete);
        EXPECT_TRUE(old || whole) << "neither the old state nor the whole installation:\nagainst the old state\n"
                                  << DescribeDifference(before, state) << "against the installation\n"
                                  << DescribeDifference(complete, state);
        ExpectBoxesOfTheFault(run, sweep.error);
        for (const RecordedBox& box : run.boxes) captions.insert(box.caption);
        const bool askedRetry = !run.boxes.empty() && IsRetryBox(run.boxes.front());
        if (!variant.answers.empty() && askedRetry && run.boxes.size() == 1) {
          EXPECT_TRUE(whole) << "a retried fault must end in the whole installation";
        }
        if (variant.answers.empty() && !run.boxes.empty()) {
          EXPECT_TRUE(old) << "a refusal must end in the old state";
        }
        rolledBack += old;
        retried += whole && !run.boxes.empty();
        Restore();
      }
    }
  }
  // Each refusal of the copy pass was met, with its caption.
  for (const char* caption : {"FileCreateError", "FileLoadError", "ReadFileError", "WriteFileError", "GetFileSizeError"})
    EXPECT_EQ(captions.count(caption), 1u) << caption;
  EXPECT_GT(rolledBack, 0u);
  EXPECT_GT(retried, 0u);
  std::printf("fault sweep: %u points, %u rolled back, %u retried to the whole installation\n", points, rolledBack,
              retried);
}

}  // namespace
