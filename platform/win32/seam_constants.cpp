// Every OS value that the portable headers name, pinned to <windows.h>: the
// Win32 backend passes them to the system as they are, so a value that
// drifts fails this build instead of a call at run time.
#include "platform/win32/windows_api.h"

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "platform/system_info.h"
#include "platform/thread.h"
#include "platform/types.h"

namespace Tsumiki::Platform {
namespace {

// Both sides are widened to long long, so signedness counts: a seam value of -1 does not match a
// DWORD 0xFFFFFFFF, and a mismatch stops the build naming the seam constant.
#define TSUMIKI_PIN(seam, windows) static_assert(static_cast<long long>(seam) == static_cast<long long>(windows), #seam)

// Error codes.
TSUMIKI_PIN(kErrorSuccess, ERROR_SUCCESS);
TSUMIKI_PIN(kErrorInvalidFunction, ERROR_INVALID_FUNCTION);
TSUMIKI_PIN(kErrorFileNotFound, ERROR_FILE_NOT_FOUND);
TSUMIKI_PIN(kErrorPathNotFound, ERROR_PATH_NOT_FOUND);
TSUMIKI_PIN(kErrorTooManyOpenFiles, ERROR_TOO_MANY_OPEN_FILES);
TSUMIKI_PIN(kErrorAccessDenied, ERROR_ACCESS_DENIED);
TSUMIKI_PIN(kErrorInvalidHandle, ERROR_INVALID_HANDLE);
TSUMIKI_PIN(kErrorNotEnoughMemory, ERROR_NOT_ENOUGH_MEMORY);
TSUMIKI_PIN(kErrorInvalidData, ERROR_INVALID_DATA);
TSUMIKI_PIN(kErrorInvalidDrive, ERROR_INVALID_DRIVE);
TSUMIKI_PIN(kErrorNotSameDevice, ERROR_NOT_SAME_DEVICE);
TSUMIKI_PIN(kErrorNoMoreFiles, ERROR_NO_MORE_FILES);
TSUMIKI_PIN(kErrorWriteProtect, ERROR_WRITE_PROTECT);
TSUMIKI_PIN(kErrorNotReady, ERROR_NOT_READY);
TSUMIKI_PIN(kErrorSeek, ERROR_SEEK);
TSUMIKI_PIN(kErrorWriteFault, ERROR_WRITE_FAULT);
TSUMIKI_PIN(kErrorReadFault, ERROR_READ_FAULT);
TSUMIKI_PIN(kErrorSharingViolation, ERROR_SHARING_VIOLATION);
TSUMIKI_PIN(kErrorLockViolation, ERROR_LOCK_VIOLATION);
TSUMIKI_PIN(kErrorSharingBufferExceeded, ERROR_SHARING_BUFFER_EXCEEDED);
TSUMIKI_PIN(kErrorHandleEof, ERROR_HANDLE_EOF);
TSUMIKI_PIN(kErrorHandleDiskFull, ERROR_HANDLE_DISK_FULL);
TSUMIKI_PIN(kErrorNotSupported, ERROR_NOT_SUPPORTED);
TSUMIKI_PIN(kErrorBadNetpath, ERROR_BAD_NETPATH);
// The Windows spelling differs from the seam's name; the pin ties them together.
TSUMIKI_PIN(kErrorUnexpectedNetworkError, ERROR_UNEXP_NET_ERR);
TSUMIKI_PIN(kErrorFileExists, ERROR_FILE_EXISTS);
TSUMIKI_PIN(kErrorInvalidParameter, ERROR_INVALID_PARAMETER);
TSUMIKI_PIN(kErrorBrokenPipe, ERROR_BROKEN_PIPE);
TSUMIKI_PIN(kErrorDiskFull, ERROR_DISK_FULL);
TSUMIKI_PIN(kErrorInsufficientBuffer, ERROR_INSUFFICIENT_BUFFER);
TSUMIKI_PIN(kErrorInvalidName, ERROR_INVALID_NAME);
TSUMIKI_PIN(kErrorNegativeSeek, ERROR_NEGATIVE_SEEK);
TSUMIKI_PIN(kErrorDirNotEmpty, ERROR_DIR_NOT_EMPTY);
TSUMIKI_PIN(kErrorBadPathname, ERROR_BAD_PATHNAME);
TSUMIKI_PIN(kErrorBusy, ERROR_BUSY);
// CreateMutex clears the last error first, so this code after a create can only mean the named
// mutex already existed.
TSUMIKI_PIN(kErrorAlreadyExists, ERROR_ALREADY_EXISTS);
TSUMIKI_PIN(kErrorBadExeFormat, ERROR_BAD_EXE_FORMAT);
// Set by ReadGrowing and SaveShellLink when a name outgrows its buffer.
TSUMIKI_PIN(kErrorFilenameExcedRange, ERROR_FILENAME_EXCED_RANGE);
TSUMIKI_PIN(kErrorFileTooLarge, ERROR_FILE_TOO_LARGE);
TSUMIKI_PIN(kErrorNoData, ERROR_NO_DATA);
TSUMIKI_PIN(kErrorMoreData, ERROR_MORE_DATA);
// SyncFolder sets this when the name is not a folder.
TSUMIKI_PIN(kErrorDirectory, ERROR_DIRECTORY);
TSUMIKI_PIN(kErrorNotOwner, ERROR_NOT_OWNER);
TSUMIKI_PIN(kErrorOperationAborted, ERROR_OPERATION_ABORTED);
TSUMIKI_PIN(kErrorIoDevice, ERROR_IO_DEVICE);
TSUMIKI_PIN(kErrorCantResolveFilename, ERROR_CANT_RESOLVE_FILENAME);
// The find wrapper stores this for a name with no ANSI form.
TSUMIKI_PIN(kErrorNoUnicodeTranslation, ERROR_NO_UNICODE_TRANSLATION);
TSUMIKI_PIN(kErrorInvalidWindowHandle, ERROR_INVALID_WINDOW_HANDLE);
TSUMIKI_PIN(kErrorControlIdNotFound, ERROR_CONTROL_ID_NOT_FOUND);
TSUMIKI_PIN(kErrorTimeout, ERROR_TIMEOUT);
TSUMIKI_PIN(kErrorResourceNameNotFound, ERROR_RESOURCE_NAME_NOT_FOUND);

// File attributes and the path buffer.
TSUMIKI_PIN(kAttributeReadonly, FILE_ATTRIBUTE_READONLY);
TSUMIKI_PIN(kAttributeHidden, FILE_ATTRIBUTE_HIDDEN);
TSUMIKI_PIN(kAttributeSystem, FILE_ATTRIBUTE_SYSTEM);
TSUMIKI_PIN(kAttributeDirectory, FILE_ATTRIBUTE_DIRECTORY);
TSUMIKI_PIN(kAttributeArchive, FILE_ATTRIBUTE_ARCHIVE);
TSUMIKI_PIN(kAttributeDevice, FILE_ATTRIBUTE_DEVICE);
TSUMIKI_PIN(kAttributeNormal, FILE_ATTRIBUTE_NORMAL);
TSUMIKI_PIN(kAttributeReparsePoint, FILE_ATTRIBUTE_REPARSE_POINT);
// All bits set in a DWORD; the seam constant must hold the same unsigned value, not -1.
TSUMIKI_PIN(kInvalidAttributes, INVALID_FILE_ATTRIBUTES);
// The path buffer size used by GetShellFolderPath and SaveShellLink.
TSUMIKI_PIN(kMaxPath, MAX_PATH);

// CreateFileA, the file pointer, the file size and the error mode.
TSUMIKI_PIN(kGenericRead, GENERIC_READ);
TSUMIKI_PIN(kGenericWrite, GENERIC_WRITE);
// Sharing nothing has no Windows name; it is plain zero.
TSUMIKI_PIN(kShareNone, 0);
TSUMIKI_PIN(kShareRead, FILE_SHARE_READ);
TSUMIKI_PIN(kShareWrite, FILE_SHARE_WRITE);
TSUMIKI_PIN(kShareDelete, FILE_SHARE_DELETE);
TSUMIKI_PIN(kCreateNew, CREATE_NEW);
TSUMIKI_PIN(kCreateAlways, CREATE_ALWAYS);
TSUMIKI_PIN(kOpenExisting, OPEN_EXISTING);
TSUMIKI_PIN(kOpenAlways, OPEN_ALWAYS);
TSUMIKI_PIN(kTruncateExisting, TRUNCATE_EXISTING);
TSUMIKI_PIN(kFlagWriteThrough, FILE_FLAG_WRITE_THROUGH);
TSUMIKI_PIN(kFlagSequentialScan, FILE_FLAG_SEQUENTIAL_SCAN);
// Also all bits set in a DWORD, like the invalid attributes.
TSUMIKI_PIN(kInvalidFileSize, INVALID_FILE_SIZE);
// The seek origins SetFilePointer hands to SetFilePointerEx unchanged.
TSUMIKI_PIN(kFileBegin, FILE_BEGIN);
TSUMIKI_PIN(kFileCurrent, FILE_CURRENT);
TSUMIKI_PIN(kFileEnd, FILE_END);
// Error-mode flags that SetErrorMode passes straight through.
TSUMIKI_PIN(kSemFailCriticalErrors, SEM_FAILCRITICALERRORS);
TSUMIKI_PIN(kSemNoOpenFileErrorBox, SEM_NOOPENFILEERRORBOX);

// Message boxes.
TSUMIKI_PIN(kMbOk, MB_OK);
TSUMIKI_PIN(kMbOkCancel, MB_OKCANCEL);
TSUMIKI_PIN(kMbAbortRetryIgnore, MB_ABORTRETRYIGNORE);
TSUMIKI_PIN(kMbYesNoCancel, MB_YESNOCANCEL);
TSUMIKI_PIN(kMbYesNo, MB_YESNO);
TSUMIKI_PIN(kMbRetryCancel, MB_RETRYCANCEL);
TSUMIKI_PIN(kMbIconError, MB_ICONERROR);
TSUMIKI_PIN(kMbIconQuestion, MB_ICONQUESTION);
TSUMIKI_PIN(kMbIconWarning, MB_ICONWARNING);
TSUMIKI_PIN(kMbIconInformation, MB_ICONINFORMATION);
TSUMIKI_PIN(kMbSystemModal, MB_SYSTEMMODAL);
// Button ids that MessageBox returns; an answerer must return these same values.
TSUMIKI_PIN(kIdOk, IDOK);
TSUMIKI_PIN(kIdCancel, IDCANCEL);
TSUMIKI_PIN(kIdAbort, IDABORT);
TSUMIKI_PIN(kIdRetry, IDRETRY);
TSUMIKI_PIN(kIdIgnore, IDIGNORE);
TSUMIKI_PIN(kIdYes, IDYES);
TSUMIKI_PIN(kIdNo, IDNO);

// Registry.
TSUMIKI_PIN(kKeyQueryValue, KEY_QUERY_VALUE);
TSUMIKI_PIN(kKeyRead, KEY_READ);
// Select the 64-bit or 32-bit registry view within the access value OpenRegistryKey passes
// through.
TSUMIKI_PIN(kKeyWow64_64Key, KEY_WOW64_64KEY);
TSUMIKI_PIN(kKeyWow64_32Key, KEY_WOW64_32KEY);
// Value types that QueryRegistryValue reports as the system gives them.
TSUMIKI_PIN(kRegNone, REG_NONE);
TSUMIKI_PIN(kRegSz, REG_SZ);
TSUMIKI_PIN(kRegExpandSz, REG_EXPAND_SZ);
TSUMIKI_PIN(kRegBinary, REG_BINARY);
TSUMIKI_PIN(kRegDword, REG_DWORD);
TSUMIKI_PIN(kRegMultiSz, REG_MULTI_SZ);

// Special folders.
TSUMIKI_PIN(kCsidlDesktop, CSIDL_DESKTOP);
TSUMIKI_PIN(kCsidlPrograms, CSIDL_PROGRAMS);
TSUMIKI_PIN(kCsidlDesktopDirectory, CSIDL_DESKTOPDIRECTORY);
TSUMIKI_PIN(kCsidlAppData, CSIDL_APPDATA);

// Waits.
TSUMIKI_PIN(kWaitObject0, WAIT_OBJECT_0);
TSUMIKI_PIN(kWaitAbandoned, WAIT_ABANDONED);
TSUMIKI_PIN(kWaitTimeout, WAIT_TIMEOUT);
TSUMIKI_PIN(kWaitFailed, WAIT_FAILED);
// INFINITE is all bits set as well.
TSUMIKI_PIN(kInfinite, INFINITE);

// OS versions.
TSUMIKI_PIN(kPlatformWin32s, VER_PLATFORM_WIN32s);
TSUMIKI_PIN(kPlatformWindows, VER_PLATFORM_WIN32_WINDOWS);
TSUMIKI_PIN(kPlatformNt, VER_PLATFORM_WIN32_NT);

// Drives and processors.
TSUMIKI_PIN(kDriveUnknown, DRIVE_UNKNOWN);
TSUMIKI_PIN(kDriveNoRootDir, DRIVE_NO_ROOT_DIR);
TSUMIKI_PIN(kDriveRemovable, DRIVE_REMOVABLE);
TSUMIKI_PIN(kDriveFixed, DRIVE_FIXED);
TSUMIKI_PIN(kDriveRemote, DRIVE_REMOTE);
TSUMIKI_PIN(kDriveCdrom, DRIVE_CDROM);
TSUMIKI_PIN(kDriveRamdisk, DRIVE_RAMDISK);
// Processor architecture ids as the system reports them.
TSUMIKI_PIN(kProcessorArchitectureIntel, PROCESSOR_ARCHITECTURE_INTEL);
TSUMIKI_PIN(kProcessorArchitectureIa64, PROCESSOR_ARCHITECTURE_IA64);
TSUMIKI_PIN(kProcessorArchitectureAmd64, PROCESSOR_ARCHITECTURE_AMD64);

// Threads.
TSUMIKI_PIN(kThreadPriorityIdle, THREAD_PRIORITY_IDLE);
TSUMIKI_PIN(kThreadPriorityLowest, THREAD_PRIORITY_LOWEST);
TSUMIKI_PIN(kThreadPriorityBelowNormal, THREAD_PRIORITY_BELOW_NORMAL);
TSUMIKI_PIN(kThreadPriorityNormal, THREAD_PRIORITY_NORMAL);
TSUMIKI_PIN(kThreadPriorityAboveNormal, THREAD_PRIORITY_ABOVE_NORMAL);
TSUMIKI_PIN(kThreadPriorityHighest, THREAD_PRIORITY_HIGHEST);
TSUMIKI_PIN(kThreadPriorityTimeCritical, THREAD_PRIORITY_TIME_CRITICAL);
// The failure answer of the priority query.
TSUMIKI_PIN(kThreadPriorityErrorReturn, THREAD_PRIORITY_ERROR_RETURN);
// Has no Windows name: suspend and resume return a DWORD of -1 on failure, so the seam must equal
// 4294967295, not a signed -1.
TSUMIKI_PIN(kSuspendCountFailed, static_cast<DWORD>(-1));

#undef TSUMIKI_PIN

}  // namespace
}  // namespace Tsumiki::Platform
