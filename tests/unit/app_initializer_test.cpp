// The application initializer: command-line split, the start-up and shutdown
// sequences (in a child process that starts in a folder of its own), the
// per-thread COM count and the debug output.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "base/appframe/app_initializer.h"
#include "base/appframe/callback_registry.h"
#include "base/appframe/com.h"
#include "base/appframe/debug_print.h"
#include "base/template/function_callback.h"
#include "base/thread/critical_section.h"
#include "platform/com.h"
#include "platform/process.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::AppFrame::CAppCallbackRegistry;
using Tsumiki::Base::AppFrame::CAppInitializer;
using Tsumiki::Base::Template::function_callback_vm0;
using Tsumiki::Testing::ChildResult;
using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::RunChild;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;
using Arguments = std::vector<std::string>;

// Each case pairs a raw line with the split it must give. Only a single space separates arguments,
// so two spaces make an empty argument. A quote opens a token only at its start and closes it only
// when followed by a space or the end of the text. A quote that never closes stays in the token as
// written. Null and empty lines give no arguments.
TEST(AppInitializer, SplitCommandLine) {
  struct Case {
    const char* what;
    const char* line;
    Arguments expected;
  };
  // Worked example: in "\"a\"\" b\" c" the quote after 'a' is followed by a quote, so it does not
  // close. The byte after it is skipped, so the token runs to the quote before " c", giving a"" b
  // and then c.
  const std::vector<Case> cases = {
      {"null", nullptr, {}},
      {"empty", "", {}},
      {"quoted path and quoted words", "\"C:\\Program Files\\setup.exe\" \"a\" \"b c\" \"d\"",
       {"C:\\Program Files\\setup.exe", "a", "b c", "d"}},
      {"two spaces give an empty argument", "prog word  second", {"prog", "word", "", "second"}},
      {"unterminated quote keeps it", "prog \"two words", {"prog", "\"two words"}},
      {"quote followed by a letter", "\"a\"b c\" ", {"a\"b c"}},
      {"quote, letter, end of text", "\"a\"b", {"\"a\"b"}},
      {"byte after an inner quote is not examined", "\"a\"\" b\" c", {"a\"\" b", "c"}},
      {"tab does not split", "a\tb c", {"a\tb", "c"}},
      {"one trailing space", "a ", {"a"}},
      {"two trailing spaces", "a  ", {"a", ""}},
      {"leading space", " a", {"", "a"}},
      {"empty quotes", "\"\" x", {"", "x"}},
      {"lone quote", "\"", {"\""}},
      {"quoted token at the end", "x \"y\"", {"x", "y"}},
      {"backslash is a plain byte", "\"C:\\dir\\\" next", {"C:\\dir\\", "next"}},
      {"Shift-JIS", "ソ表 \"能 ポ\"", {"ソ表", "能 ポ"}},
  };
  // SCOPED_TRACE names the failing case, because one test body checks every line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CAppInitializer::SplitCommandLine(c.line), c.expected);
  }
}

// --- Start-up and shutdown, observed by a child process ---------------------

char instanceToken;

// Notes what the initializer shows to each callback.
struct Observer {
  // Points at the record list of the current child run. RunInitializer sets it before any callback
  // is registered. Note dereferences it without a check, so no callback may run before that.
  std::vector<std::string>* records = nullptr;

  // Each event adds five records in a fixed order: the event name, the current folder, argument 3,
  // the init script's Key value and whether the instance handle is the token. The expected table
  // in the test is laid out in rows of five to match.
  void Note(const std::string& event) {
    records->push_back(event);
    records->push_back(Platform::GetCurrentDirectory());
    records->push_back(CAppInitializer::GetArgument(3));
    // Shows which folder's cfg\init.ini the initializer read: "fromstart" or "fromprog".
    records->push_back(CAppInitializer::GetInitScript().GetString("Key"));
    records->push_back(CAppInitializer::GetInstanceHandle() == &instanceToken ? "instance" : "no instance");
  }
  void StartA() {
    Note("start A");
    // Added while the start-up list runs: runs at exit, after those added before.
    CAppCallbackRegistry::Instance().AddExitCallback(new function_callback_vm0<Observer>(this, &Observer::ExitC));
  }
  void StartB() {
    Note("start B");
    // Too late for this initializer: only a later one runs it.
    CAppCallbackRegistry::Instance().AddStartupCallback(new function_callback_vm0<Observer>(this, &Observer::Late));
  }
  void Late() { Note("late"); }
  void ExitA() { Note("exit A"); }
  void ExitB() { Note("exit B"); }
  void ExitC() { Note("exit C"); }
};

// The split arguments are ignored, since the initializer reads the process's own command line. The
// observer is static because the registry keeps pointers to it in callbacks that run after the
// first initializer is gone.
int RunInitializer(const Arguments&, std::vector<std::string>& records) {
  static Observer observer;
  observer.records = &records;
  CAppCallbackRegistry& registry = CAppCallbackRegistry::Instance();
  registry.AddStartupCallback(new function_callback_vm0<Observer>(&observer, &Observer::StartA));
  // The null entries between real ones are passed over: the expected records show start A followed
  // directly by start B, and exit A by exit B.
  registry.AddStartupCallback(nullptr);
  registry.AddStartupCallback(new function_callback_vm0<Observer>(&observer, &Observer::StartB));
  registry.AddExitCallback(new function_callback_vm0<Observer>(&observer, &Observer::ExitA));
  registry.AddExitCallback(nullptr);
  registry.AddExitCallback(new function_callback_vm0<Observer>(&observer, &Observer::ExitB));
  {
    char entryLine[] = "ignored";
    // The start-up callbacks run with the start folder current; "constructed" already sees the
    // program folder. The folder therefore changes after the start-up list, while the script stays
    // the one read from the start folder.
    CAppInitializer initializer(&instanceToken, nullptr, entryLine, 1);
    observer.Note("constructed");
    // The child's line is "<prog runner>" --tsumiki-child=app-initializer <output> "two words" ソ表.
    // GetArgument indexes that whole split, so index 3 is "two words" and 4 is ソ表. Index 5 is past
    // the end and gives "".
    records.push_back(CAppInitializer::GetArgument(4));
    records.push_back(CAppInitializer::GetArgument(5));
    // UINT_MAX is checked on purpose: the largest index must also come back empty.
    records.push_back(CAppInitializer::GetArgument(UINT_MAX));
  }
  // The exit callbacks ran in the destructor in the order A, B, C, and still saw the arguments,
  // script and instance. After destruction those read as empty and "no instance", while the folder
  // stays prog.
  observer.Note("destroyed");
  // A second initializer runs only what was registered since the lists were
  // emptied, and reads the script of the folder that is current now.
  {
    char entryLine[] = "ignored";
    // Only Late runs here: no start or exit callback from the first run appears again. Late reads
    // "fromprog" because prog is current by now.
    CAppInitializer initializer(&instanceToken, nullptr, entryLine, 1);
  }
  observer.Note("second destroyed");
  return 0;
}
// Registration happens during static initialisation, so the mode is in the map before main asks
// RunAsChildIfAsked to look it up.
[[maybe_unused]] const bool registered = Tsumiki::Testing::RegisterChildMode("app-initializer", RunInitializer);

// The runner copied to prog\, started in start\; each folder has its own init script.
TEST(AppInitializer, StartsInItsFolderAndRunsCallbacksInOrder) {
  TempTree tree;
  // The two scripts differ only in Key, so a record tells which folder's script the initializer
  // loaded.
  ASSERT_TRUE(tree.WriteFile("start\\cfg\\init.ini", "Key fromstart\n"));
  ASSERT_TRUE(tree.WriteFile("prog\\cfg\\init.ini", "Key fromprog\n"));
  const std::string runner = Platform::GetModuleFileName();
  // rfind('\\') + 1 keeps the file name after the last backslash. For example, "C:\\t\\run.exe"
  // gives "run.exe". A path with no backslash gives npos + 1 == 0, which keeps the whole string.
  ASSERT_TRUE(tree.CopyRunner("prog\\" + runner.substr(runner.rfind('\\') + 1)));
  const std::string start = tree.Path("start"), prog = tree.Path("prog");

  ChildResult child;
  {
    // The child inherits the parent's current folder, so switching to start here makes the child
    // begin in start.
    CurrentFolder current(start);
    ASSERT_TRUE(current.Changed());
    // The quoted program token makes the copy in prog the child's module, so prog is the program
    // folder the initializer moves to.
    child = RunChild("app-initializer", "\"two words\" ソ表",
                     "\"" + prog + "\\" + runner.substr(runner.rfind('\\') + 1) + "\"");
  }
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  // The order of this table is the exact order of callbacks and notes in RunInitializer; a
  // reordered or missing callback shifts every later row.
  const std::vector<std::string> expected = {
      "start A",     start, "two words", "fromstart", "instance",     //
      "start B",     start, "two words", "fromstart", "instance",     //
      "constructed", prog,  "two words", "fromstart", "instance",     //
      "ソ表",        "",    "",                                       // arguments 4, 5 and the last index
      "exit A",      prog,  "two words", "fromstart", "instance",     //
      "exit B",      prog,  "two words", "fromstart", "instance",     //
      "exit C",      prog,  "two words", "fromstart", "instance",     //
      "destroyed",   prog,  "",          "",          "no instance",  //
      "late",        prog,  "two words", "fromprog",  "instance",     //
      "second destroyed", prog, "",      "",          "no instance",  //
  };
  EXPECT_EQ(child.records, expected);
}

// --- COM count ----------------------------------------------------------------

// CoInitialize answers S_OK (0) on a thread that is not initialised and
// S_FALSE (1) on one that is; a probe asks and gives its own call back.
int ProbeCom() {
  // Only a successful answer is undone, so the probe leaves the thread's COM state as it found it.
  // An error answer is returned without a release.
  const int result = Platform::ComInitialize();
  if (result >= 0) Platform::ComUninitialize();
  return result;
}

// Trace: two InitializeCom calls report success, but the probe then shows one CoInitialize
// underneath. The first UninitializeCom only lowers the count; the second, with the count back to
// zero, releases.
TEST(AppInitializerCom, NestedCallsShareOneInitialisation) {
  enum Action { kInitialize, kUninitialize, kRawInitialize, kRawUninitialize };
  struct Step {
    const char* what;
    Action action;
    // Trace: two InitializeCom calls both return true while the probe stays 1. The first
    // UninitializeCom keeps COM initialised (probe 1) and the second releases it (probe 0).
    int result;  // of InitializeCom (1 true) or of the raw CoInitialize; -1 when none
    int probe;   // CoInitialize's answer afterwards
  };
  const std::vector<Step> steps = {
      {"first InitializeCom", kInitialize, 1, 1},
      {"second InitializeCom", kInitialize, 1, 1},
      // One raw release undoes the initialisation: CoInitialize ran once.
      {"raw CoUninitialize", kRawUninitialize, -1, 0},
      {"raw CoInitialize puts it back", kRawInitialize, 0, 1},
      {"first UninitializeCom keeps it", kUninitialize, -1, 1},
      {"second UninitializeCom releases it", kUninitialize, -1, 0},
      {"UninitializeCom without an entry", kUninitialize, -1, 0},
      {"raw CoInitialize", kRawInitialize, 0, 1},
      // A thread without an entry is left alone: the raw initialisation stays.
      {"UninitializeCom leaves a raw initialisation", kUninitialize, -1, 1},
      {"raw CoUninitialize", kRawUninitialize, -1, 0},
  };
  // The worker appends one pair per step: the step's result and the probe's answer after it. This
  // vector is read only after join.
  std::vector<std::pair<int, int>> observed;
  // A thread of its own, so the runner's main thread keeps its COM state.
  std::thread worker([&] {
    for (const Step& step : steps) {
      int result = -1;
      switch (step.action) {
        case kInitialize: result = Tsumiki::Base::AppFrame::InitializeCom() ? 1 : 0; break;
        case kUninitialize: Tsumiki::Base::AppFrame::UninitializeCom(); break;
        case kRawInitialize: result = Platform::ComInitialize(); break;
        case kRawUninitialize: Platform::ComUninitialize(); break;
      }
      // Probing after every step records the thread's real COM state, not just what the wrapper
      // returned.
      observed.emplace_back(result, ProbeCom());
    }
  });
  worker.join();
  // Guards the index loop below: if the worker stopped early, the comparisons would read past the
  // end of observed.
  ASSERT_EQ(observed.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].what);
    EXPECT_EQ(observed[i].first, steps[i].result);
    EXPECT_EQ(observed[i].second, steps[i].probe);
  }
}

// Expected probes {1, 0}: the release on the second thread leaves the first thread initialised,
// and only its own UninitializeCom releases it.
TEST(AppInitializerCom, CountsArePerThread) {
  std::vector<int> probes;
  std::thread first([&] {
    ASSERT_TRUE(Tsumiki::Base::AppFrame::InitializeCom());
    // Another thread's release must not touch this thread's count.
    std::thread second([] { Tsumiki::Base::AppFrame::UninitializeCom(); });
    second.join();
    probes.push_back(ProbeCom());
    Tsumiki::Base::AppFrame::UninitializeCom();
    probes.push_back(ProbeCom());
  });
  first.join();
  EXPECT_EQ(probes, (std::vector<int>{1, 0}));
}

// --- Debug output ---------------------------------------------------------------

std::vector<std::string>& Captured() {
  // A function-local static, so Capture can be handed over as a plain function pointer with no
  // state of its own.
  static std::vector<std::string> texts;
  return texts;
}
void Capture(const std::string& text) { Captured().push_back(text); }

// Each test installs the capture sink and removes it afterwards, so later tests do not write into
// Captured.
class DebugOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    Captured().clear();
    Tsumiki::Base::AppFrame::SetDebugSinkForTesting(Capture);
  }
  void TearDown() override { Tsumiki::Base::AppFrame::SetDebugSinkForTesting(nullptr); }
};

// Each DebugPrint call reaches the sink exactly once, even for an empty format. At most one
// trailing line feed is dropped, so "a\n\n" arrives as "a\n".
TEST_F(DebugOutput, FormatsAndDropsOneLineFeed) {
  using Tsumiki::Base::AppFrame::DebugPrint;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"", ""}, {"\n", ""}, {"abc", "abc"}, {"abc\n", "abc"}, {"a\n\n", "a\n"}, {"ソ\n", "ソ"},
  };
  for (const auto& [format, text] : cases) {
    Captured().clear();
    DebugPrint(format);
    EXPECT_EQ(Captured(), std::vector<std::string>{text}) << format;
  }
  Captured().clear();
  const std::string longText(3000, 'x');
  // The formatted text is 2 + 4 + 3000 bytes plus the line feed, and the sink receives exactly
  // 1023 bytes. Its first 8 bytes hold the two-byte character, ":-3:" and two x's, so formatting
  // happened before the cut.
  DebugPrint("%s:%d:%s\n", "表", -3, longText.c_str());
  ASSERT_EQ(Captured().size(), 1u);
  EXPECT_EQ(Captured()[0].size(), 1023u);
  EXPECT_EQ(Captured()[0].substr(0, 8), "表:-3:xx");
}

// Each case runs one misuse in its own scope and expects exactly the listed reports, in order;
// proper use must report nothing.
TEST_F(DebugOutput, ReportsLockMisuse) {
  using Tsumiki::Base::Thread::CCriticalLock;
  using Tsumiki::Base::Thread::CCriticalSection;
  struct Case {
    const char* what;
    void (*misuse)();
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"proper use", [] {
         CCriticalSection section;
         CCriticalLock lock(&section);
         lock.Leave();
         lock.Enter();
       }, {}},
      {"section left without enter", [] {
         CCriticalSection section;
         section.Leave();
       }, {"CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。"}},
      {"section destroyed while entered", [] {
         // Two Enter calls without a Leave still give a single report, the one from the
         // destructor.
         CCriticalSection section;
         section.Enter();
         section.Enter();
       }, {"CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。"}},
      {"lock on no section", [] { CCriticalLock lock(nullptr); },
       {"CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。"}},
      // The second Leave is refused, so the section is left once and its
      // destruction finds nothing held.
      {"lock left twice", [] {
         CCriticalSection section;
         CCriticalLock lock(&section);
         lock.Leave();
         lock.Leave();
       }, {"CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Captured().clear();
    c.misuse();
    EXPECT_EQ(Captured(), c.texts);
  }
}

// 4 threads × 50 lines must give 200 sink texts, each starting with "thread ". rfind with position
// 0 is a prefix test, so a text merged with another or cut at its start fails it.
TEST_F(DebugOutput, ThreadsPrintingAtOnceAreAllFormatted) {
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) Tsumiki::Base::AppFrame::DebugPrint("thread %d line %d\n", t, i);
    });
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(Captured().size(), static_cast<std::size_t>(kThreads * kEach));
  for (const std::string& text : Captured()) EXPECT_EQ(text.rfind("thread ", 0), 0u) << text;
}

}  // namespace
