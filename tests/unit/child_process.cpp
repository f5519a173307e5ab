/*
 * Runs the test runner again as its own child process. RunChild builds the command line with a
 * mode and an output path, starts the process, waits for it and reads the records the child wrote.
 * In the child, RunAsChildIfAsked takes the mode from the flag or the environment variables. It
 * runs a built-in mode ("command-line", "module-path") or one registered by a test file, then
 * writes the records as zero-terminated strings. Exit code 2 means an unknown mode and 3 means the
 * output could not be written.
 */
#include "tests/unit/child_process.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/appframe/app_initializer.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/process.h"
#include "tests/unit/temp_tree.h"

namespace Tsumiki::Testing {

namespace {

constexpr const char* kChildFlag = "--tsumiki-child=";
constexpr const char* kChildVariable = "TSUMIKI_TEST_CHILD";
constexpr const char* kChildOutputVariable = "TSUMIKI_TEST_CHILD_OUTPUT";

// A function-local static, so RegisterChildMode can be called from other files' static
// initializers whatever their order of initialisation.
std::map<std::string, ChildMode>& RegisteredModes() {
  static std::map<std::string, ChildMode> modes;
  return modes;
}

// Records are written one after another, each ended by a zero byte.
std::string Join(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record + '\0';
  return bytes;
}

// Each record ends at a zero byte, and bytes after the last zero are dropped. For example, "a\0\0"
// gives {"a", ""}, and empty input gives no records.
std::vector<std::string> SplitRecords(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    records.push_back(bytes.substr(start, end - start));
  return records;
}

}  // namespace

std::string RunnerPath() { return Platform::GetModuleFileName(); }

bool RegisterChildMode(const std::string& name, ChildMode mode) {
  RegisteredModes()[name] = mode;
  return true;
}

bool RunAsChildIfAsked(int argc, char** argv, int& exitCode) {
  std::string mode, output;
  // The flag form needs argv[1] and argv[2]; the flag is matched by prefix, and the rest of
  // argv[1] is the mode.
  if (argc >= 3 && std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) == 0) {
    mode = argv[1] + std::strlen(kChildFlag);
    output = argv[2];
  } else if (const char* variable = std::getenv(kChildVariable)) {
    mode = variable;
    const char* outputVariable = std::getenv(kChildOutputVariable);
    output = outputVariable ? outputVariable : "";
    Platform::RemoveEnvironmentVariable(kChildVariable);
    Platform::RemoveEnvironmentVariable(kChildOutputVariable);
  } else {
    return false;
  }
  std::vector<std::string> records;
  // The built-in names are checked first, so a registered mode with the same name never runs.
  auto registered = RegisteredModes().find(mode);
  if (mode == "command-line") {
    // The raw line, then the initializer's split of it.
    const char* line = Platform::GetCommandLine();
    records.push_back(line);
    for (const std::string& argument : Base::AppFrame::CAppInitializer::SplitCommandLine(line))
      records.push_back(argument);
  } else if (mode == "module-path") {
    records.push_back(Platform::GetModuleFileName());
    records.push_back(Platform::GetCurrentDirectory());
  } else if (registered != RegisteredModes().end()) {
    std::vector<std::string> arguments = Base::AppFrame::CAppInitializer::SplitCommandLine(Platform::GetCommandLine());
    // Drops the program, the flag and the output path. min keeps the erase in range when the line
    // has fewer than three arguments.
    arguments.erase(arguments.begin(), arguments.begin() + std::min<std::size_t>(arguments.size(), 3));
    int code = registered->second(arguments, records);
    // The mode's own code is kept only if its records reached the output file; otherwise the child
    // exits with 3.
    exitCode = WriteFileBytes(output, Join(records)) ? code : 3;
    return true;
  } else {
    // An unknown mode writes no output, so the parent reads no records.
    exitCode = 2;
    return true;
  }
  exitCode = WriteFileBytes(output, Join(records)) ? 0 : 3;
  return true;
}

ChildResult RunChild(const std::string& mode, const std::string& tail, const std::string& programToken) {
  ChildResult result;
  // The output file sits in the parent's current folder and is named after the mode, so runs of
  // different modes use different files.
  const std::string output = Platform::GetCurrentDirectory() + "\\tsumiki-child-" + mode + ".out";
  // Removing an earlier file means a child that writes nothing yields no records, rather than
  // stale ones.
  Platform::DeleteFile(output);
  std::string line = programToken.empty() ? "\"" + RunnerPath() + "\"" : programToken;
  line += " " + std::string(kChildFlag) + mode + " " + output;
  if (!tail.empty()) line += " " + tail;
  Platform::Handle process = Platform::StartProcess(line, std::string());
  // A process that fails to start returns started false, with no records and exit code 0.
  if (!process) return result;
  result.started = true;
  std::uint32_t code = 0;
  Platform::WaitProcess(process, code);
  Platform::CloseProcess(process);
  result.exitCode = code;
  result.records = SplitRecords(ReadFileBytes(output));
  Platform::DeleteFile(output);
  return result;
}

}  // namespace Tsumiki::Testing
