// The command line and program path that a started child sees: the exact
// line its parent built, split by the initializer's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/appframe/app_initializer.h"
#include "platform/process.h"
#include "platform/types.h"
#include "tests/unit/child_process.h"

namespace {

using Tsumiki::Base::AppFrame::CAppInitializer;
using Tsumiki::Testing::ChildResult;
using Tsumiki::Testing::RunChild;
using Tsumiki::Testing::RunnerPath;
namespace Platform = Tsumiki::Platform;
using Arguments = std::vector<std::string>;

// The child must see its parent's line unchanged: the quoted runner, the flag, the output path and
// the tail. The tail's split follows the initializer's rules, so tabs stay inside tokens, a
// trailing tab is kept, and backslashes are plain bytes.
TEST(ChildCommandLine, ChildSeesTheExactLine) {
  struct Case {
    const char* what;
    std::string tail;
    Arguments tokens;  // the split of the tail
  };
  const std::vector<Case> cases = {
      {"quotes and a double space", "\"quoted arg\"  \"x\"", {"quoted arg", "", "x"}},
      {"tabs", "a\tb  c\t", {"a\tb", "", "c\t"}},
      {"Shift-JIS", "ソ表 \"能 ポ\" ｱ", {"ソ表", "能 ポ", "ｱ"}},
      {"quote inside a quoted token", "\"a\"b c\" d", {"a\"b c", "d"}},
      {"backslashes before quotes", "\"C:\\dir\\\\\" \\\"x", {"C:\\dir\\\\", "\\\"x"}},
      {"empty quotes", "\"\" end", {"", "end"}},
      {"two trailing spaces", "end  ", {"end", ""}},
      {"unterminated quote", "x \"open end", {"x", "\"open end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildResult child = RunChild("command-line", c.tail);
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, 0u);
    // Records: the raw line, then its split.
    ASSERT_GE(child.records.size(), 4u);
    const std::string& line = child.records[0];
    const Arguments split(child.records.begin() + 1, child.records.end());
    EXPECT_EQ(split[0], RunnerPath());
    EXPECT_EQ(split[1], "--tsumiki-child=command-line");
    // split[2] is the output path RunChild chose, so the line can be rebuilt and compared byte for
    // byte.
    EXPECT_EQ(line, "\"" + RunnerPath() + "\" --tsumiki-child=command-line " + split[2] + " " + c.tail);
    EXPECT_EQ(Arguments(split.begin() + 3, split.end()), c.tokens);
  }
}

TEST(ChildCommandLine, ProgramNamedWithOrWithoutExe) {
  // A native program "X" is also found as "X.exe"; Windows adds ".exe" to a name without one.
  const std::string runner = RunnerPath();
  const bool hasExe = runner.size() > 4 && runner.compare(runner.size() - 4, 4, ".exe") == 0;
  const std::string bare = hasExe ? runner.substr(0, runner.size() - 4) : runner;
  if (bare.find(' ') != std::string::npos) GTEST_SKIP() << "an unquoted program name cannot hold the space in the runner's path";
  // The bare name, the name with ".exe" and the quoted name with ".exe" must all start the same
  // module.
  for (const std::string& token : {bare, bare + ".exe", "\"" + bare + ".exe\""}) {
    SCOPED_TRACE(token);
    ChildResult child = RunChild("module-path", "", token);
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, 0u);
    ASSERT_EQ(child.records.size(), 2u);
    EXPECT_EQ(child.records[0], runner);
  }
}

// With no program token and no tail, the child reports the runner's path and the folder it
// inherited from this process.
TEST(ChildCommandLine, ChildKnowsItsProgramAndStartFolder) {
  ChildResult child = RunChild("module-path", "");
  ASSERT_TRUE(child.started);
  EXPECT_EQ(child.exitCode, 0u);
  EXPECT_EQ(child.records, (Arguments{RunnerPath(), Platform::GetCurrentDirectory()}));
}

// Both a quoted path to a missing file and an unquoted unknown name must fail to start, rather
// than start something.
TEST(ChildCommandLine, MissingProgramDoesNotStart) {
  const std::string runner = RunnerPath();
  for (const std::string& token : {"\"" + runner + ".missing\"", std::string("no-such-program-here")}) {
    SCOPED_TRACE(token);
    ChildResult child = RunChild("module-path", "", token);
    EXPECT_FALSE(child.started);
  }
}

}  // namespace
