// The system's requests that the program end, as the native port gets them
// (SIGINT, SIGTERM, SIGHUP): held while a hold lives and while a child is
// waited for, passed on to that child, and with their old effect again once
// nothing holds them. A request stays recorded for the rest of the process,
// so each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/end_request.h"
#include "platform/file.h"
#include "platform/process.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki::Platform {
namespace {

using Testing::TempTree;

// The signal numbers of the native port (Linux); SIGHUP has no name on Windows.
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;
// What a process ended by a signal exits with, as the native port reports it.
constexpr unsigned kEndedBySignal = 0xC000013Au;

const char* Asked() { return IsEndRequested() ? "asked" : "not asked"; }

// Arguments: the signal, "ignored" when the program ignores it beforehand,
// "again" to raise it once more after the hold.
int RaiseUnderHold(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  const int number = std::stoi(arguments.at(0));
  // The runner may have been started with the signal ignored (a shell's
  // background job ignores SIGINT): each case sets what it needs.
  std::signal(number, arguments.at(1) == "ignored" ? SIG_IGN : SIG_DFL);
  {
    EndRequestHold hold;
    std::raise(number);
    records.push_back(Asked());
  }
  if (arguments.at(2) == "again") std::raise(number);
  return 0;
}
const bool holdModeRegistered = Testing::RegisterChildMode("end-request-hold", RaiseUnderHold);

// Starts a shell that exits with 7 when a SIGTERM reaches it, in the folder
// given as the argument, and raises SIGTERM in this process once the shell
// is ready: "wait" waits for the shell, "close" lets it go unwaited.
int SignalWhileChildRuns(const std::vector<std::string>& arguments, std::vector<std::string>& records) {
  const std::string folder = arguments.at(0);
  Handle shell = StartProcess(
      "Z:\\bin\\sh -c \"trap 'exit 7' TERM; touch ready; i=0; while [ $i -lt 40 ]; do sleep 0.05; i=$((i+1)); done\"",
      folder);
  if (!shell) return 2;
  // Raised from another thread, as a signal comes at any moment.
  std::thread sender([&folder] {
    while (GetFileAttributes(folder + "\\ready") == kInvalidAttributes)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::raise(kSigTerm);
  });
  if (arguments.at(1) == "close") {
    sender.join();
    CloseProcess(shell);
    records.push_back("survived");
    return 0;
  }
  std::uint32_t exitCode = 0;
  WaitProcess(shell, exitCode);
  sender.join();
  CloseProcess(shell);
  records.push_back(std::to_string(exitCode));
  records.push_back(Asked());
  return 0;
}
const bool childModeRegistered = Testing::RegisterChildMode("signal-while-child-runs", SignalWhileChildRuns);

TEST(EndRequest, HeldRequestsAreRecordedAndLeaveTheProcessRunning) {
  if (kIsWin32) GTEST_SKIP() << "a Windows GUI program gets no such request";
  struct Case {
    const char* name;
    int number;
    const char* beforehand;
    const char* after;
    unsigned exitCode;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"SIGINT", kSigInt, "-", "-", 0, {"asked"}},
      {"SIGTERM", kSigTerm, "-", "-", 0, {"asked"}},
      {"SIGHUP", kSigHup, "-", "-", 0, {"asked"}},
      // nohup's SIGHUP: ignored on purpose, it stays ignored.
      {"ignored SIGHUP", kSigHup, "ignored", "again", 0, {"not asked"}},
      // Once the hold is gone the signal ends the process again.
      {"SIGTERM after the hold", kSigTerm, "-", "again", kEndedBySignal, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::ChildResult child = Testing::RunChild(
        "end-request-hold", std::to_string(c.number) + " " + c.beforehand + " " + c.after);
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, c.exitCode);
    EXPECT_EQ(child.records, c.records);
  }
}

TEST(EndRequest, AWaitPassesTheRequestOnAndOutlivesTheChild) {
  if (kIsWin32) GTEST_SKIP() << "a Windows GUI program gets no such request";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  Testing::ChildResult child = Testing::RunChild("signal-while-child-runs", "\"" + tree.Root() + "\" wait");
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  // The shell got the SIGTERM sent to its parent; the parent lived on and knows it was asked.
  EXPECT_EQ(child.records, (std::vector<std::string>{"7", "asked"}));
}

TEST(EndRequest, AChildNotWaitedForLeavesTheRequestItsEffect) {
  if (kIsWin32) GTEST_SKIP() << "a Windows GUI program gets no such request";
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  Testing::ChildResult child = Testing::RunChild("signal-while-child-runs", "\"" + tree.Root() + "\" close");
  ASSERT_TRUE(child.started);
  // Held only while the start was under way: it then ends the process as without the hold.
  EXPECT_EQ(child.exitCode, kEndedBySignal);
  EXPECT_TRUE(child.records.empty());
}

}  // namespace
}  // namespace Tsumiki::Platform
