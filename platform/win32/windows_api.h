// <windows.h> for the Win32 backend. The seam's functions share their names
// with the ANSI/wide macros of the Windows headers (CreateFile, DeleteFile,
// ...); those macros are removed here so that the seam's names stay as
// declared, and the backend calls the ...A functions by their full names.
// Windows headers are included through this file only (a later include
// would bring the macros back); a new seam function whose name is such a
// macro adds its #undef below.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>

#include "platform/types.h"

#undef CreateFile
#undef DeleteFile
#undef CreateDirectory
#undef RemoveDirectory
#undef MoveFile
#undef ReplaceFile
#undef GetFileAttributes
#undef SetFileAttributes
#undef FindFirstFile
#undef FindNextFile
#undef GetCommandLine
#undef GetModuleFileName
#undef GetCurrentDirectory
#undef SetCurrentDirectory
#undef GetFullPathName
#undef CreateEvent
#undef CreateMutex
#undef OpenMutex
#undef GetDriveType
#undef GetDiskFreeSpace
#undef GetDiskFreeSpaceEx
#undef FormatMessage
#undef GetVersionEx
#undef MessageBox
#undef DialogBox
#undef CreateDialog
#undef LoadImage
#undef ShellExecute
#undef ShellExecuteEx
#undef RegOpenKeyEx
#undef RegQueryValueEx

namespace Tsumiki::Platform::Win32 {

// A handle that Win32 reports as INVALID_HANDLE_VALUE crosses the seam as null.
inline Handle FromWin32(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

// A FILETIME as one 64-bit count of 100 ns since 1601.
inline std::uint64_t FromFileTime(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace Tsumiki::Platform::Win32
