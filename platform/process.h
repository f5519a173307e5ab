// The running process: its command line, program file and current folder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Tsumiki::Platform {

// The command line of this process exactly as GetCommandLineA returns it.
const char* GetCommandLine();

// The full path of the running program file (GetModuleFileNameA), unlimited
// in length; empty on failure.
std::string GetModuleFileName();

// The current folder, without a trailing backslash except at a drive root.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// GetFullPathNameA: the name made absolute against the current folder, with
// "." and ".." resolved; false (and the last error) on failure.
bool GetFullPathName(const std::string& name, std::string& full);

}  // namespace Tsumiki::Platform

namespace Tsumiki::Platform {

// CreateProcessA with no application name: starts the program that the
// command line names, in the given folder (the current folder when empty).
// The child's GetCommandLine returns exactly `commandLine`. Null with the
// last error when the program cannot be started.
Handle StartProcess(const std::string& commandLine, const std::string& folder);
// Waits without a time limit for the process to end and reads its exit code.
bool WaitProcess(Handle process, std::uint32_t& exitCode);
void CloseProcess(Handle process);

// Ends this process at once, as a kill from outside would: no clean-up runs.
[[noreturn]] void EndProcessAbruptly();

}  // namespace Tsumiki::Platform
