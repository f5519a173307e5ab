// Shell services: special folders, programs and documents started through
// the shell, and shell links (.lnk files).
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Tsumiki::Platform {

// Special folders (CSIDL_*).
enum : int {
  kCsidlDesktop = 0,
  kCsidlPrograms = 2,
  kCsidlDesktopDirectory = 16,
  kCsidlAppData = 26,
};

// SHGetSpecialFolderLocation and SHGetPathFromIDListA, the item list freed
// with the shell's allocator: the folder's path, or empty with the last
// error. The native port knows the desktop, application-data and programs
// folders, with the values of the registry's Shell Folders key.
std::string GetShellFolderPath(int csidl);

// ShellExecuteExA with SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT |
// SEE_MASK_FLAG_NO_UI, no owner window and SW_SHOWNORMAL: starts `file` with
// the verb (none when empty), the parameters and the working folder (the
// current one when empty). With `wait`, waits for the started process
// without a time limit; the process handle is closed. False with the last
// error when the shell could not start it.
// The started program's command line is `"<file>" <parameters>` (only the
// quoted file when there are no parameters); with a working folder the file
// is named by its full path. The native port runs programs only; "runas"
// runs them without elevation.
bool ShellExecuteProgram(const std::string& verb, const std::string& file, const std::string& parameters,
                         const std::string& folder, bool wait);

// ShellExecuteA(owner, verb or none when empty, file, no parameters, no
// folder, SW_SHOWNORMAL): the shell's result, greater than 32 on success
// (2: the file does not exist, 31: nothing is associated with it). The
// native port opens the document with xdg-open when that is installed, for
// no verb and the verbs "open" and "edit".
std::intptr_t ShellOpenDocument(Handle owner, const std::string& verb, const std::string& file);

// Writes a shell link at `link` (a full path) that points at `target` and
// starts in `workingFolder`. Windows: the shell link object through
// IShellLinkA and IPersistFile (COM must be initialised on the thread); the
// native port writes the Shell Link binary format itself. False (and the
// last error) when nothing was saved; a link path whose UTF-16 form does not
// fit 260 characters is refused with kErrorFilenameExcedRange.
bool SaveShellLink(const std::string& target, const std::string& workingFolder, const std::string& link);

}  // namespace Tsumiki::Platform
