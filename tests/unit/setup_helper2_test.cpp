// The copy worker: the lists Start builds, the copy pass with its message
// boxes (answered through the test hook), the free-space and
// setup-information refusals, a stop during a file, and the rollback that
// removes only what the copy made and puts back what it overwrote.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/auxiliary/setup_helper2.h"
#include "platform/error_text.h"
#include "platform/file.h"
#include "platform/find.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"
#include "tests/unit/message_box_recorder.h"
#include "tests/unit/scoped_variable.h"
#include "tests/unit/file_checks.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Testing::Exists;
using Tsumiki::Testing::HostPath;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Testing::MessageBoxRecorder;
using Tsumiki::Testing::ReadFileBytes;
using Tsumiki::Testing::RecordedBox;
using Tsumiki::Testing::ScopedVariable;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;

const Platform::WindowHandle kOwner = reinterpret_cast<Platform::WindowHandle>(0x5A5A);
constexpr std::uint32_t kRetryCancelError = Platform::kMbIconError | Platform::kMbRetryCancel;

std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

// Names in a folder whose name holds `part`.
std::vector<std::string> NamesWith(const std::string& folder, const std::string& part) {
  std::vector<std::string> names;
  Platform::FindData data;
  Platform::Handle search = Platform::FindFirstFile(folder + "\\*", data);
  if (!search) return names;
  do {
    if (data.name.find(part) != std::string::npos) names.push_back(data.name);
  } while (Platform::FindNextFile(search, data));
  Platform::FindClose(search);
  return names;
}

class SetupHelper2 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.MakeFolder("src"));
  }

  std::string Src(const std::string& relative = "") const { return Join(tree_.Path("src"), relative); }
  std::string Dst(const std::string& relative = "") const { return Join(tree_.Path("dst"), relative); }
  static std::string Join(const std::string& folder, const std::string& relative) {
    return relative.empty() ? folder : folder + "\\" + relative;
  }

  // A worker with its setup-information file inside the tree, filled with
  // the source files (relative names) and their total size.
  void Fill(CSetupHelper2& helper, const std::vector<std::string>& files, std::uint64_t total) {
    helper.SetOwnerWindow(kOwner);
    helper.SetAppName("Title");
    helper.SetSourceDirectory(Src());
    helper.SetInstallDirectory(Dst());
    for (const std::string& file : files) helper.AddFile(file);
    helper.SetTotalSize(total);
  }

  // Runs the copy pass to its end and joins the thread.
  static void Run(CSetupHelper2& helper) {
    ASSERT_TRUE(helper.Start());
    WaitForEnd(helper);
  }
  static void WaitForEnd(CSetupHelper2& helper) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!helper.IsFinished() && !helper.IsAborted() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    helper.Terminate();
  }

  std::string Info() const { return tree_.Path("info"); }

  TempTree tree_;
};

TEST_F(SetupHelper2, StartListsFilesInCopyOrderAndFoldersDeepestFirstThenTheInstallFolder) {
  ASSERT_TRUE(tree_.WriteFile("src\\x\\y\\deep.txt", "d"));
  ASSERT_TRUE(tree_.WriteFile("src\\x\\mid.txt", "m"));
  ASSERT_TRUE(tree_.WriteFile("src\\top.txt", "t"));
  MessageBoxRecorder boxes;
  CSetupHelper2 helper(Info());
  // The empty entry is skipped by the lists; the copy pass still meets it
  // and cannot open the source folder itself.
  Fill(helper, {"x\\y\\deep.txt", "x\\mid.txt", "top.txt", ""}, 3);
  Run(helper);
  helper.AddUninstallFile(Dst("x\\mid.txt"));
  helper.AddUninstallFile(Dst("later.txt"));

  EXPECT_EQ(helper.GetUninstallFiles(),
            (std::vector<std::string>{Dst("x\\y\\deep.txt"), Dst("x\\mid.txt"), Dst("top.txt"), Dst("later.txt")}));
  EXPECT_EQ(helper.GetUninstallDirectories(), (std::vector<std::string>{Dst("x\\y"), Dst("x"), Dst()}));
  EXPECT_FALSE(helper.AddUninstallDirectory(Dst("x")));
  EXPECT_TRUE(helper.AddUninstallDirectory(Dst("z")));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "FileLoadError");
}

// An absolute entry outside the installation folder never meets it: its
// folders end at the drive instead of climbing for ever.
TEST_F(SetupHelper2, EntryOutsideTheInstallationFolderEndsItsFoldersBelowTheDrive) {
  MessageBoxRecorder boxes({Platform::kIdOk});
  CSetupHelper2 helper(Info());
  Fill(helper, {tree_.Path("elsewhere\\e.txt")}, UINT64_MAX);
  Run(helper);
  helper.Cancel();
  std::vector<std::string> folders = helper.GetUninstallDirectories();
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders.front(), tree_.Path("elsewhere"));
  // The climb stops below the drive: "X:" would name the current folder.
  const std::string& top = folders[folders.size() - 2];
  EXPECT_EQ(top.size() > 3 && top[1] == ':' && top[2] == '\\' && top.find('\\', 3) == std::string::npos, true) << top;
  EXPECT_EQ(folders.back(), Dst());
}

TEST_F(SetupHelper2, CopiesEveryFileWholeAndTheLastEntryOfAName_Wins) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.bin", ""},
      {"one-block.bin", Bytes(16384, 'a')},
      {"sub\\odd.bin", Bytes(40000, 'b')},
      {"sub\\deeper\\same.txt", "first"},
  };
  std::uint64_t total = 0;
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(tree_.WriteFile("src\\" + name, bytes));
    total += bytes.size();
  }
  ASSERT_TRUE(tree_.WriteFile("variant\\sub\\deeper\\same.txt", "variant"));
  total += 7;
  MessageBoxRecorder boxes;
  CSetupHelper2 helper(Info());
  Fill(helper, {}, total);
  for (const auto& file : files) helper.AddFile(file.first);
  helper.AddFileFrom("sub\\deeper\\same.txt", tree_.Path("variant"));
  Run(helper);

  EXPECT_TRUE(helper.IsFinished());
  EXPECT_FALSE(helper.IsAborted());
  EXPECT_EQ(helper.GetCopiedSize(), total);
  EXPECT_EQ(helper.GetCurrentFile(), tree_.Path("variant\\sub\\deeper\\same.txt"));
  for (std::size_t i = 0; i + 1 < files.size(); ++i)
    EXPECT_EQ(ReadFileBytes(Dst(files[i].first)), files[i].second) << files[i].first;
  EXPECT_EQ(ReadFileBytes(Dst("sub\\deeper\\same.txt")), "variant");
  EXPECT_TRUE(boxes.Boxes().empty());
  // Nothing was there before, so nothing was kept aside.
  EXPECT_TRUE(NamesWith(Dst("sub\\deeper"), "backup").empty());
}

TEST_F(SetupHelper2, HiddenDestinationIsOverwrittenWithoutAMessage) {
  ASSERT_TRUE(tree_.WriteFile("src\\settings.ini", "new"));
  ASSERT_TRUE(tree_.WriteFile("dst\\settings.ini", "old content"));
  ASSERT_TRUE(Platform::SetFileAttributes(Dst("settings.ini"), Platform::kAttributeHidden));
  MessageBoxRecorder boxes;
  CSetupHelper2 helper(Info());
  Fill(helper, {"settings.ini"}, 3);
  Run(helper);

  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(helper.IsAborted());
  EXPECT_EQ(ReadFileBytes(Dst("settings.ini")), "new");
}

// A file that cannot be opened: one Retry/Cancel box per attempt, with no
// owner, the source path, the system's text for the error.
TEST_F(SetupHelper2, OpenFailureAsksRetryOrCancel) {
  struct Case {
    const char* name;
    bool destinationIsFolder;  // else the source is missing
    std::deque<int> answers;
    bool fixOnFirstBox;
    std::size_t boxes;
    bool aborted;
  };
  const std::vector<Case> cases = {
      {"missing source, cancel", false, {Platform::kIdCancel}, false, 1, true},
      {"missing source, box not shown", false, {}, false, 1, true},
      {"missing source, retry then cancel", false, {Platform::kIdRetry, Platform::kIdCancel}, false, 2, true},
      {"missing source, retry after it appears", false, {Platform::kIdRetry}, true, 1, false},
      {"destination is a folder, cancel", true, {Platform::kIdCancel}, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    ASSERT_TRUE(tree.MakeFolder("src"));
    ASSERT_TRUE(tree.WriteFile("src\\ok.txt", "ok"));
    if (c.destinationIsFolder) {
      ASSERT_TRUE(tree.WriteFile("src\\file.txt", "data"));
      ASSERT_TRUE(tree.MakeFolder("dst\\file.txt"));
    }
    MessageBoxRecorder recorder(c.answers);
    if (c.fixOnFirstBox)
      recorder.OnBox([&tree](const RecordedBox&) { tree.WriteFile("src\\file.txt", "late"); });
    CSetupHelper2 helper(tree.Path("info"));
    helper.SetSourceDirectory(tree.Path("src"));
    helper.SetInstallDirectory(tree.Path("dst"));
    helper.AddFile("file.txt");
    helper.AddFile("ok.txt");
    helper.SetTotalSize(6);
    Run(helper);

    std::vector<RecordedBox> boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), c.boxes);
    const std::uint32_t error = c.destinationIsFolder ? Platform::kErrorAccessDenied : Platform::kErrorFileNotFound;
    for (const RecordedBox& box : boxes) {
      EXPECT_EQ(box.caption, c.destinationIsFolder ? "FileCreateError" : "FileLoadError");
      EXPECT_EQ(box.text, tree.Path("src\\file.txt") + "\nファイル読み込みに失敗しました。[Error::CreateFile]\n" +
                              "WindowsError:" + Platform::SystemErrorText(error));
      EXPECT_EQ(box.owner, nullptr);
      EXPECT_EQ(box.style, kRetryCancelError);
    }
    EXPECT_EQ(helper.IsAborted(), c.aborted);
    EXPECT_TRUE(helper.IsFinished());
    EXPECT_EQ(helper.GetCopiedSize(), 6u);
    // Cancel leaves the walk: the files after the failing one are not copied.
    EXPECT_EQ(Exists(tree.Path("dst\\ok.txt")), !c.aborted);
    if (c.fixOnFirstBox) {
      EXPECT_EQ(ReadFileBytes(tree.Path("dst\\file.txt")), "late");
    }
  }
}

TEST_F(SetupHelper2, RefusesToStartWithoutRoomOrWithoutTheSetupInformationFile) {
  ASSERT_TRUE(tree_.WriteFile("src\\a.txt", "a"));
  ASSERT_TRUE(tree_.WriteFile("blocker", "a file where the folder should be"));
  struct Case {
    const char* name;
    std::string info;
    std::uint64_t total;
    const char* text;
    const char* caption;
  };
  const std::vector<Case> cases = {
      {"no room", Info(), UINT64_MAX,
       "インストール先の容量が不足しています。\n十分な容量を確保してから再度インストールを試みてください。",
       "容量不足"},
      {"no setup-information file", tree_.Path("blocker\\info"), 1, "レジストリファイルがオープンできません。",
       "エラー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxRecorder recorder({Platform::kIdOk});
    CSetupHelper2 helper(c.info);
    Fill(helper, {"a.txt"}, c.total);
    Run(helper);
    std::vector<RecordedBox> boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].owner, kOwner);
    EXPECT_EQ(boxes[0].style, Platform::kMbIconError);
    EXPECT_TRUE(helper.IsAborted());
    EXPECT_FALSE(helper.IsFinished());
    EXPECT_EQ(helper.GetCopiedSize(), 0u);
    EXPECT_FALSE(Exists(Dst("a.txt")));
  }
}

// A drive with a fixed free figure: a total equal to it is refused, one
// byte less is copied.
class PosixSetupHelper2 : public SetupHelper2 {};

// Child: copies a source folder (first argument) into a destination
// (second) with the setup-information file in a third folder; the boxes go
// to the native UI, answered from its script.
int CopyWithNativeBoxes(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  if (arguments.size() != 3) return 2;
  CSetupHelper2 helper(arguments[2]);
  helper.SetSourceDirectory(arguments[0]);
  helper.SetInstallDirectory(arguments[1]);
  helper.AddFile("missing.txt");
  helper.SetTotalSize(1);
  if (!helper.Start()) return 3;
  while (!helper.IsFinished() && !helper.IsAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  helper.Terminate();
  records.push_back(std::string(helper.IsAborted() ? "aborted" : "not aborted") +
                    (helper.IsFinished() ? " finished" : " not finished"));
  return 0;
}
const bool registered = Tsumiki::Testing::RegisterChildMode("setup-helper2-native-boxes", CopyWithNativeBoxes);

// The native UI shows the box: it is logged and answered from the script.
TEST_F(PosixSetupHelper2, UnreadableSourceAsksThroughTheUiScript) {
  if (Platform::kIsWin32) GTEST_SKIP() << "the UI script and log belong to the native port";
  ASSERT_TRUE(tree_.WriteFile("ui\\script.txt", "retry\ncancel\n"));
  ScopedVariable script("TSUMIKI_UI_SCRIPT", HostPath(tree_.Path("ui\\script.txt")).c_str());
  ScopedVariable log("TSUMIKI_UI_LOG", HostPath(tree_.Path("ui\\log.jsonl")).c_str());
  Tsumiki::Testing::ChildResult child =
      Tsumiki::Testing::RunChild("setup-helper2-native-boxes", Src() + " " + Dst() + " " + Info());
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  EXPECT_EQ(child.records, std::vector<std::string>{"aborted finished"});

  std::vector<std::string> boxes;
  std::string lines = ReadFileBytes(tree_.Path("ui\\log.jsonl"));
  for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = lines.substr(start, end - start);
    if (line.find("\"event\":\"messagebox\"") != std::string::npos) boxes.push_back(line);
  }
  ASSERT_EQ(boxes.size(), 2u);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(boxes[i]);
    for (const char* field : {"\"caption\":\"FileLoadError\"", "\"buttons\":\"retrycancel\"", "\"icon\":\"error\"",
                              "\"owner\":null", "[Error::CreateFile]", i == 0 ? "\"answer\":\"retry\"" : "\"answer\":\"cancel\""})
      EXPECT_NE(boxes[i].find(field), std::string::npos) << field;
  }
}

TEST_F(PosixSetupHelper2, FreeBytesEqualToTotalAreRefused) {
  if (Platform::kIsWin32) GTEST_SKIP() << "drive figures are set through the native port's variables";
  ASSERT_EQ(tree_.Root().rfind("Z:\\", 0), 0u);
  ScopedVariable drive("TSUMIKI_DRIVE_Q", HostPath(tree_.Root()).c_str());
  ScopedVariable free("TSUMIKI_DRIVE_Q_FREE", "5000");
  ASSERT_TRUE(tree_.WriteFile("src\\a.txt", "abc"));
  for (std::uint64_t total : {std::uint64_t{5000}, std::uint64_t{4999}}) {
    SCOPED_TRACE(total);
    MessageBoxRecorder recorder({Platform::kIdOk});
    CSetupHelper2 helper(Info());
    helper.SetSourceDirectory(Src());
    helper.SetInstallDirectory("Q:\\dst" + std::to_string(total));
    helper.AddFile("a.txt");
    helper.SetTotalSize(total);
    Run(helper);
    const bool refused = total == 5000;
    EXPECT_EQ(recorder.Boxes().size(), refused ? 1u : 0u);
    EXPECT_EQ(helper.IsAborted(), refused);
    EXPECT_EQ(helper.IsFinished(), !refused);
    EXPECT_EQ(Exists("Q:\\dst" + std::to_string(total) + "\\a.txt"), !refused);
  }
}

// A stop during a file ends its block loop; the pass then stops at the next
// file and still ends finished with the whole total reported.
TEST_F(SetupHelper2, StopDuringAFileEndsThePassAtTheNextFile) {
  const std::size_t bigSize = 32u << 20;
  ASSERT_TRUE(tree_.WriteFile("src\\big.bin", Bytes(bigSize, 'x')));
  ASSERT_TRUE(tree_.WriteFile("src\\after.txt", "after"));
  MessageBoxRecorder boxes;
  CSetupHelper2 helper(Info());
  Fill(helper, {"big.bin", "after.txt"}, bigSize + 5);
  ASSERT_TRUE(helper.Start());
  std::uint64_t seen = 0;
  while ((seen = helper.GetCopiedSize()) == 0 && !helper.IsFinished()) std::this_thread::yield();
  helper.RequestStop();
  WaitForEnd(helper);

  EXPECT_TRUE(helper.IsAborted());
  EXPECT_TRUE(helper.IsFinished());
  EXPECT_EQ(helper.GetCopiedSize(), bigSize + 5u);
  EXPECT_FALSE(Exists(Dst("after.txt")));
  if (seen < bigSize) {
    // Stopped inside the file: its copy ends short.
    Platform::FindData data;
    Platform::Handle search = Platform::FindFirstFile(Dst("big.bin"), data);
    ASSERT_NE(search, nullptr);
    Platform::FindClose(search);
    EXPECT_LT(data.sizeLow, bigSize);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Cancel removes the copied files and the folders left empty, deepest first;
// a folder with a file the copy did not make stays, and so do its parents.
TEST_F(SetupHelper2, CancelRemovesWhatTheCopyMadeDeepestFirst) {
  struct Case {
    const char* name;
    const char* foreign;  // a file put into the destination beforehand
    std::vector<std::string> remaining;
    std::vector<std::string> gone;
  };
  const std::vector<Case> cases = {
      {"nothing else there", nullptr, {}, {"a\\b\\c\\f1", "a\\b\\f2", "a\\g\\f3", "a\\b\\c", "a\\b", "a\\g", "a", ""}},
      {"a foreign file in a\\b", "a\\b\\foreign.txt", {"a\\b\\foreign.txt", "a\\b", "a", ""},
       {"a\\b\\c\\f1", "a\\b\\f2", "a\\g\\f3", "a\\b\\c", "a\\g"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    for (const char* file : {"a\\b\\c\\f1", "a\\b\\f2", "a\\g\\f3"}) {
      ASSERT_TRUE(tree.WriteFile(std::string("src\\") + file, file));
    }
    if (c.foreign) {
      ASSERT_TRUE(tree.WriteFile(std::string("dst\\") + c.foreign, "foreign"));
    }
    MessageBoxRecorder boxes;
    CSetupHelper2 helper(tree.Path("info"));
    helper.SetSourceDirectory(tree.Path("src"));
    helper.SetInstallDirectory(tree.Path("dst"));
    for (const char* file : {"a\\b\\c\\f1", "a\\b\\f2", "a\\g\\f3"}) helper.AddFile(file);
    helper.SetTotalSize(24);
    Run(helper);
    ASSERT_TRUE(helper.IsFinished());
    helper.Cancel();

    auto at = [&tree](const std::string& relative) { return relative.empty() ? tree.Path("dst") : tree.Path("dst\\" + relative); };
    for (const std::string& path : c.remaining) EXPECT_TRUE(Exists(at(path))) << path;
    for (const std::string& path : c.gone) EXPECT_FALSE(Exists(at(path))) << path;
    EXPECT_TRUE(helper.IsAborted());
    // The uninstall lists are not changed by a rollback.
    EXPECT_EQ(helper.GetUninstallFiles().size(), 3u);
  }
}

// A file that was there before the copy comes back on rollback, with its
// content and attributes; one the copy never reached is left alone. After
// completion the kept copies go and the new files stay.
TEST_F(SetupHelper2, RollbackPutsBackOverwrittenFilesAndCompletionDropsTheKeptCopies) {
  ASSERT_TRUE(tree_.WriteFile("src\\program.exe", "new program"));
  ASSERT_TRUE(tree_.WriteFile("src\\later.txt", "new later"));
  ASSERT_TRUE(tree_.WriteFile("dst\\program.exe", "base product's program"));
  ASSERT_TRUE(tree_.WriteFile("dst\\program.exe.tsumiki-backup-0", "someone else's file"));
  ASSERT_TRUE(tree_.WriteFile("dst\\later.txt", "old later"));
  const std::uint32_t attributes = Platform::kAttributeHidden | Platform::kAttributeReadonly;
  ASSERT_TRUE(Platform::SetFileAttributes(Dst("program.exe"), attributes));
  const std::uint32_t before = Platform::GetFileAttributes(Dst("program.exe"));

  for (bool completed : {false, true}) {
    SCOPED_TRACE(completed ? "completed" : "rolled back");
    // The missing file stops the rolled-back run before later.txt.
    MessageBoxRecorder recorder({Platform::kIdCancel});
    CSetupHelper2 helper(Info());
    Fill(helper, completed ? std::vector<std::string>{"program.exe", "later.txt"}
                           : std::vector<std::string>{"program.exe", "missing.txt", "later.txt"},
         20);
    Run(helper);
    ASSERT_EQ(helper.IsAborted(), !completed);
    EXPECT_EQ(ReadFileBytes(Dst("program.exe")), "new program");
    if (completed) {
      EXPECT_TRUE(helper.Commit());
      EXPECT_EQ(ReadFileBytes(Dst("program.exe")), "new program");
      EXPECT_EQ(ReadFileBytes(Dst("later.txt")), "new later");
    } else {
      helper.Cancel();
      EXPECT_EQ(ReadFileBytes(Dst("program.exe")), "base product's program");
      EXPECT_EQ(Platform::GetFileAttributes(Dst("program.exe")), before);
      EXPECT_EQ(ReadFileBytes(Dst("later.txt")), "old later");
    }
    // Only the file that was there under the first free name stays.
    EXPECT_EQ(NamesWith(Dst(), "backup"), std::vector<std::string>{"program.exe.tsumiki-backup-0"});
    EXPECT_EQ(ReadFileBytes(Dst("program.exe.tsumiki-backup-0")), "someone else's file");
  }
}

TEST_F(SetupHelper2, FoldersLoseOneTrailingBackslashAndEntriesJoinThem) {
  struct Case {
    std::string folder;
    std::string entry;
    std::string destination;
  };
  const std::vector<Case> cases = {
      {"C:\\Games\\Add", "a.txt", "C:\\Games\\Add\\a.txt"},
      {"C:\\Games\\Add\\", "sub\\a.txt", "C:\\Games\\Add\\sub\\a.txt"},
      {"C:\\Games\\Add\\\\", "a.txt", "C:\\Games\\Add\\a.txt"},
      {"C:\\Games\\Add", "D:\\elsewhere\\a.txt", "D:\\elsewhere\\a.txt"},
      {"C:\\Games\\Add", "\\rooted\\a.txt", "\\rooted\\a.txt"},
      {"C:\\Games\\Add", "x\\\\a.txt", "C:\\Games\\Add\\x\\a.txt"},
      // "ソ" ends in 5C: that byte is no separator and stays.
      {"C:\\ソ", "a.txt", "C:\\ソ\\a.txt"},
      {"C:\\ソ\\", "a.txt", "C:\\ソ\\a.txt"},
  };
  CSetupHelper2 helper(Info());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " + " + c.entry);
    helper.SetInstallDirectory(c.folder);
    helper.SetSourceDirectory(c.folder);
    EXPECT_EQ(helper.MakeDestinationPath(c.entry), c.destination);
    EXPECT_EQ(helper.MakeSourcePath(c.entry), c.destination);
  }
}

}  // namespace
