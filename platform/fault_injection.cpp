/*
 * Counts the calls of each platform file operation and, while a plan is armed, makes calls within
 * a chosen window fail with a set error or end the process. Backends call FaultInjected, which may
 * first arm a plan from the environment in test builds. It then counts the call and compares it
 * with the plan. Arming, disarming and the queries all share one static State for the whole
 * process.
 */
#include "platform/fault_injection.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/process.h"
#include "platform/types.h"

namespace Tsumiki::Platform {

namespace {

constexpr unsigned kOperations = static_cast<unsigned>(FaultOperation::Count);

// Indexed by the FaultOperation value, so these names must stay in the enum's order.
const char* const kNames[kOperations] = {
    "CreateFile",       "ReadFile", "WriteFile",   "GetFileSize", "SetEndOfFile",      "FlushFileBuffers",
    "MoveFile",         "ReplaceFile", "DeleteFile", "SetFileAttributes", "CreateDirectory", "RemoveDirectory",
    "SyncFolder",       "SyncFileSystem"};

struct State {
  std::atomic<bool> armed{false};
  std::atomic<bool> fired{false};
  // One counter per operation, indexed like kNames; ArmFault resets them.
  std::atomic<std::uint32_t> calls[kOperations] = {};
  FaultPlan plan;
};

State& Shared() {
  static State state;
  return state;
}

#ifdef TSUMIKI_FAULT_ENV
// TSUMIKI_FAULT_COUNTS=<host file>: the calls of each operation are written
// there when the process ends, for a test to place its faults.
void WriteCounts() {
  const char* path = std::getenv("TSUMIKI_FAULT_COUNTS");
  if (!path) return;
  if (std::FILE* file = std::fopen(path, "w")) {
    for (unsigned i = 0; i < kOperations; ++i) std::fprintf(file, "%s %u\n", kNames[i], Shared().calls[i].load());
    std::fclose(file);
  }
}
#endif

void ArmFromEnvironment() {
#ifdef TSUMIKI_FAULT_ENV
  FaultPlan plan;
  const char* text = std::getenv("TSUMIKI_FAULT");
  if (text && ParseFaultPlan(text, plan)) {
    ArmFault(plan);
  } else if (std::getenv("TSUMIKI_FAULT_COUNTS")) {
    // When only the counts file is asked for, a plan with call 0 counts every operation but never
    // fires.
    ArmFault(FaultPlan{});
  }
  if (std::getenv("TSUMIKI_FAULT_COUNTS")) std::atexit(WriteCounts);
#endif
}

}  // namespace

void ArmFault(const FaultPlan& plan) {
  State& state = Shared();
  // Disarming first stops FaultInjected from counting while the plan and the counters are
  // replaced; arming comes last.
  state.armed = false;
  state.plan = plan;
  for (auto& calls : state.calls) calls = 0;
  state.fired = false;
  state.armed = true;
}

void DisarmFault() { Shared().armed = false; }

std::uint32_t FaultCallsSeen(FaultOperation operation) {
  return Shared().calls[static_cast<unsigned>(operation)].load();
}

bool FaultFired() { return Shared().fired.load(); }

const char* FaultOperationName(FaultOperation operation) {
  unsigned index = static_cast<unsigned>(operation);
  return index < kOperations ? kNames[index] : "";
}

bool FaultOperationFromName(const std::string& name, FaultOperation& operation) {
  for (unsigned i = 0; i < kOperations; ++i) {
    if (name == kNames[i]) {
      operation = static_cast<FaultOperation>(i);
      return true;
    }
  }
  return false;
}

bool ParseFaultPlan(const std::string& text, FaultPlan& plan) {
  std::size_t first = text.find(':');
  // Given "CreateFile:3:5:2", the name ends at the first colon and the call "3" at the second. The
  // rest, "5:2", splits into error 5 and times 2.
  std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) return false;
  FaultPlan parsed;
  if (!FaultOperationFromName(text.substr(0, first), parsed.operation)) return false;
  std::string call = text.substr(first + 1, second - first - 1);
  std::string what = text.substr(second + 1);
  std::size_t third = what.find(':');
  if (third != std::string::npos) {
    std::string times = what.substr(third + 1);
    what.erase(third);
    // At most nine digits keeps strtoul's value below 2^32, so the cast loses nothing.
    if (times.empty() || times.size() > 9 || times.find_first_not_of("0123456789") != std::string::npos) return false;
    parsed.times = static_cast<std::uint32_t>(std::strtoul(times.c_str(), nullptr, 10));
  }
  if (call.empty() || call.size() > 9 || call.find_first_not_of("0123456789") != std::string::npos) return false;
  parsed.call = static_cast<std::uint32_t>(std::strtoul(call.c_str(), nullptr, 10));
  if (what == "crash") {
    parsed.action = FaultAction::Crash;
  } else {
    if (what.empty() || what.size() > 9 || what.find_first_not_of("0123456789") != std::string::npos) return false;
    parsed.error = static_cast<std::uint32_t>(std::strtoul(what.c_str(), nullptr, 10));
  }
  plan = parsed;
  return true;
}

bool FaultInjected(FaultOperation operation) {
  static std::once_flag environment;
  // Arming from the environment happens once per process, before the first operation is counted.
  std::call_once(environment, ArmFromEnvironment);
  State& state = Shared();
  if (!state.armed.load(std::memory_order_relaxed)) return false;
  const std::uint32_t call = ++state.calls[static_cast<unsigned>(operation)];
  const FaultPlan& plan = state.plan;
  // With call 3 and times 2, calls 3 and 4 fail. Call 5 gives 5 − 3 = 2, which is not below times,
  // so it passes. A times of 0 never fires.
  if (operation != plan.operation || plan.call == 0 || call < plan.call || call - plan.call >= plan.times) return false;
  state.fired = true;
  if (state.plan.action == FaultAction::Crash) EndProcessAbruptly();
  SetLastError(state.plan.error);
  return true;
}

}  // namespace Tsumiki::Platform
