/*
 * Renames and replaces files, each after a fault-injection check.
 */
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

bool MoveFile(const std::string& from, const std::string& to) {
  if (FaultInjected(FaultOperation::MoveFile)) return false;
  // Without flags the move fails when the target already exists.
  return MoveFileA(from.c_str(), to.c_str()) != 0;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  if (FaultInjected(FaultOperation::ReplaceFile)) return false;
  // Overwrites an existing target and returns only after the move has been written through to
  // disk.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace Tsumiki::Platform
