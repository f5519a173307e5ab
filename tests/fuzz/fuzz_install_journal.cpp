// An install journal of arbitrary bytes found in a destination: parsing, and
// recovery, which must never touch anything outside the destination.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/auxiliary/install_journal.h"
#include "platform/file.h"
#include "tests/fuzz/scratch.h"

namespace {

// A file beside the destination that no journal may reach.
const char kVictim[] = "precious";

std::string ReadAll(const std::string& path) {
  std::string bytes;
  Tsumiki::Platform::Handle file = Tsumiki::Platform::CreateFile(
      path, Tsumiki::Platform::kGenericRead, Tsumiki::Platform::kShareRead, Tsumiki::Platform::kOpenExisting, 0);
  if (!file) return bytes;
  char buffer[64];
  std::uint32_t got = 0;
  while (Tsumiki::Platform::ReadFile(file, buffer, sizeof buffer, got) && got) bytes.append(buffer, got);
  Tsumiki::Platform::CloseFile(file);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace Tsumiki;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Base::Auxiliary::ParseJournal(bytes);

  const std::string& scratch = Fuzz::ScratchFolder();
  const std::string destination = scratch + "\\dst";
  Platform::CreateDirectory(destination);
  Fuzz::WriteScratch("victim.txt", reinterpret_cast<const unsigned char*>(kVictim), sizeof kVictim - 1);
  Fuzz::WriteScratch("dst\\~TsumikiInstall.journal", data, size);
  Base::Auxiliary::CInstallJournal::Recover(destination, {});
  if (ReadAll(scratch + "\\victim.txt") != kVictim) __builtin_trap();
  return 0;
}
