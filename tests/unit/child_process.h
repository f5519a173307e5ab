// The test runner as its own child process: a test starts the runner again
// with a mode and an output file, the child writes what it observed there.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki::Testing {

// In main: when started as a child, does the mode's work and sets the exit code.
// A child is asked for with `--tsumiki-child=<mode> <output>` as the first two
// arguments, or, for a command line that can carry no arguments, with the
// variables TSUMIKI_TEST_CHILD=<mode> and TSUMIKI_TEST_CHILD_OUTPUT=<output>
// (the child removes them, so its own children do not inherit them).
bool RunAsChildIfAsked(int argc, char** argv, int& exitCode);

// A mode that a test file adds: gets the command-line arguments after the
// output file (split from the raw CP932 line), fills the records and returns
// the child's exit code.
using ChildMode = int (*)(const std::vector<std::string>& arguments, std::vector<std::string>& records);
// Registers a mode by name; call it from a static initializer of the test file,
// e.g. `const bool registered = RegisterChildMode("my-mode", MyMode);`.
bool RegisterChildMode(const std::string& name, ChildMode mode);

struct ChildResult {
  bool started = false;
  unsigned exitCode = 0;
  std::vector<std::string> records;  // what the child wrote, one record each
};

// Starts the runner with the command line `"<runner>" --tsumiki-child=<mode> <output> <tail>`
// (or, with a non-empty `programToken`, that token in place of the quoted runner path).
ChildResult RunChild(const std::string& mode, const std::string& tail, const std::string& programToken = "");

// The runner's own path, as the platform reports it.
std::string RunnerPath();

}  // namespace Tsumiki::Testing
