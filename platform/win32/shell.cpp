/*
 * Wraps shell services: turning a special folder id into a file-system path, launching or opening
 * files through the shell, and saving a shortcut through COM. Failures reach the thread's last
 * error either as ERROR_FILE_NOT_FOUND or as the HRESULT itself. SaveShellLink needs COM started
 * on the thread, as ComInitialize does.
 */
#include "platform/shell.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

std::string GetShellFolderPath(int csidl) {
  LPITEMIDLIST list = nullptr;
  // The shell allocates the item list; it is freed below through the shell allocator whether or
  // not the path lookup worked.
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return std::string();
  }
  // The lookup needs a MAX_PATH buffer and fails for folders with no file-system path.
  char path[MAX_PATH] = {};
  BOOL found = ::SHGetPathFromIDListA(list, path);
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(::SHGetMalloc(&allocator)) && allocator) {
    allocator->Free(list);
    allocator->Release();
  }
  if (!found) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return std::string();
  }
  return path;
}

bool ShellExecuteProgram(const std::string& verb, const std::string& file, const std::string& parameters,
                         const std::string& folder, bool wait) {
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  // The process handle is requested so the call can wait on it; DDE conversations finish before
  // return; the shell shows no error dialogs.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
  info.hwnd = nullptr;
  info.lpVerb = verb.empty() ? nullptr : verb.c_str();
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExA(&info)) return false;
  // The handle can be null even on success, when no new process is started; then nothing is waited
  // for.
  if (info.hProcess) {
    if (wait) ::WaitForSingleObject(info.hProcess, INFINITE);
    ::CloseHandle(info.hProcess);
  }
  return true;
}

std::intptr_t ShellOpenDocument(Handle owner, const std::string& verb, const std::string& file) {
  HINSTANCE result = ::ShellExecuteA(static_cast<HWND>(owner), verb.empty() ? nullptr : verb.c_str(), file.c_str(),
                                     nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success; lower ones are error codes.
  return reinterpret_cast<std::intptr_t>(result);
}

bool SaveShellLink(const std::string& target, const std::string& workingFolder, const std::string& link) {
  // The link's name must fit the 260-character buffer whole: a cut name
  // would save the link somewhere else.
  WCHAR wideLink[MAX_PATH];
  // A length of -1 converts the terminator too, so a name that does not fit whole fails instead of
  // being cut.
  if (::MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wideLink, MAX_PATH) == 0) {
    if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  IShellLinkA* shellLink = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&shellLink));
  if (FAILED(result) || !shellLink) {
    ::SetLastError(static_cast<DWORD>(result));
    return false;
  }
  // SetPath answers S_FALSE for a target that does not exist yet; the link is still made.
  shellLink->SetPath(target.c_str());
  shellLink->SetWorkingDirectory(workingFolder.c_str());
  bool saved = false;
  IPersistFile* persist = nullptr;
  result = shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(result) && persist) {
    // TRUE makes the saved file the object's current file.
    result = persist->Save(wideLink, TRUE);
    saved = SUCCEEDED(result);
    if (!saved) ::SetLastError(static_cast<DWORD>(result));
    persist->Release();
  }
  shellLink->Release();
  return saved;
}

}  // namespace Tsumiki::Platform
