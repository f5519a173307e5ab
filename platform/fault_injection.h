// Test-only faults at the platform seam: the N-th call of a named file
// operation fails with a chosen Win32 error, or ends the process on the spot
// (a crash at a known point). Inert until a test arms it; the programs never
// do. A build made for tests (TSUMIKI_FAULT_ENV) also arms it from the
// environment: TSUMIKI_FAULT=<operation>:<call>:<error code or "crash">, and
// TSUMIKI_FAULT_COUNTS=<file> reports the calls made when the process ends.
#pragma once

#include <cstdint>
#include <string>

namespace Tsumiki::Platform {

enum class FaultOperation : unsigned {
  CreateFile,
  ReadFile,
  WriteFile,
  GetFileSize,
  SetEndOfFile,
  FlushFileBuffers,
  MoveFile,
  ReplaceFile,
  DeleteFile,
  SetFileAttributes,
  CreateDirectory,
  RemoveDirectory,
  SyncFolder,
  SyncFileSystem,
  Count
};

// What happens at the armed call.
enum class FaultAction { Fail, Crash };

struct FaultPlan {
  FaultOperation operation = FaultOperation::CreateFile;
  // 1 for the first call after arming; 0 only counts calls.
  std::uint32_t call = 0;
  // How many calls in a row fail from there (a file layer that tries a read
  // or write again sees a lasting fault only with several).
  std::uint32_t times = 1;
  std::uint32_t error = 0;
  FaultAction action = FaultAction::Fail;
};

// Arms one fault and restarts every call count.
void ArmFault(const FaultPlan& plan);
// Disarms; calls are no longer counted.
void DisarmFault();
// Calls of the operation since the last ArmFault (while armed).
std::uint32_t FaultCallsSeen(FaultOperation operation);
// Whether the armed fault has fired.
bool FaultFired();

// The operation's name as TSUMIKI_FAULT spells it, and back.
const char* FaultOperationName(FaultOperation operation);
bool FaultOperationFromName(const std::string& name, FaultOperation& operation);
// Reads "<operation>:<call>:<error or crash>[:<times>]"; false for anything
// else.
bool ParseFaultPlan(const std::string& text, FaultPlan& plan);

// Called by the backends at the start of each operation: true when this call
// is to fail (the last error is then set to the armed code).
bool FaultInjected(FaultOperation operation);

}  // namespace Tsumiki::Platform
