// Shell and system helpers that both programs share: shell folders, folder
// creation and removal, free disk space, starting programs, and local time.
// None keeps state; failures come back as empty text, false or 0.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Tsumiki::Base::Auxiliary {

// The path of a special folder (CSIDL_*), empty on any failure.
std::string GetSpecialFolderPath(int csidl);

// Creates one folder; true when created or when it exists already. False for
// an empty name.
bool CreateOneDirectory(const std::string& path);
// Creates every missing ancestor from the top down, then the folder itself;
// the result is that of the folder itself, so an existing one counts as
// success. The climb stops where the parent no longer changes (at "C:").
bool CreateDirectoryTree(const std::string& path);
// Removes an empty folder, named relative to the current folder or in full.
bool RemoveEmptyDirectory(const std::string& path);

// The bytes free to the calling user on the disk that holds `path`; 0 on
// failure and for a path longer than the 260-byte buffer (259 bytes and the
// terminator) that the system call gets.
std::uint64_t GetDiskFreeBytes(const std::string& path);

// Starts a program through the shell, with the verb "runas" (elevation) where
// the system has it (version code 11 or more) and no verb below. With `wait`,
// returns when the program has ended. False when the shell fails.
bool RunProgramAs(const std::string& file, bool wait, const std::string& folder, const std::string& parameters);

// Starts a command line (setup only) in `folder` (the current folder when
// empty). A line that names an existing file as a whole, and does not begin
// with a double quote, is quoted first, so a program path with spaces runs.
// False for an empty line and when the program cannot be started.
bool RunCommandLine(const std::string& line, bool wait, const std::string& folder);

// Opens a document through the shell (setup only) with a verb, or the
// default action when the verb is empty; true when the shell took it.
bool ShellOpen(Platform::Handle owner, const std::string& file, const std::string& verb);

// The current local time: year (e.g. 2024), month 1-12, day, hour, minute,
// second; false when it cannot be had.
bool GetLocalDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second);

}  // namespace Tsumiki::Base::Auxiliary
