// The test runner as its own child process: a test starts the runner again
// with a mode and an output file, the child writes what it observed there.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki::Testing {

// In main: when started as a child, does the mode's work and sets the exit code.
bool RunAsChildIfAsked(int argc, char** argv, int& exitCode);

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
