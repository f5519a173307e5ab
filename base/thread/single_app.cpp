#include "base/thread/single_app.h"

#include <cstdint>
#include <cstdio>

#include "base/auxiliary/path_text.h"
#include "platform/mutex.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/types.h"

namespace Tsumiki::Base::AppFrame {

namespace {

// Bytes kept from a long name before its hash ("#" and 16 hex digits).
constexpr std::size_t kKeptOfLongName = Platform::kMaxPath - 1 - 17;

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// The length of the first `limit` bytes cut back to a whole character.
std::size_t WholeCharacters(const std::string& text, std::size_t limit) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = Auxiliary::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + length > limit) break;
    i += length;
  }
  return i;
}

}  // namespace

std::string SingleInstanceName(const std::string& programPath) {
  std::string name = Auxiliary::ToUpperText(Auxiliary::ToSlashes(programPath));
  if (name.size() < Platform::kMaxPath) return name;
  char hash[24];
  std::snprintf(hash, sizeof hash, "#%016llx", static_cast<unsigned long long>(Fnv1a(name)));
  return name.substr(0, WholeCharacters(name, kKeptOfLongName)) + hash;
}

CSingleApp::CSingleApp() {
  mutex_ = Platform::CreateMutex(true, SingleInstanceName(Platform::GetModuleFileName()));
  // A creation that failed for another reason counts as a first instance.
  firstInstance_ = Platform::GetLastError() != Platform::kErrorAlreadyExists;
}

CSingleApp::~CSingleApp() {
  if (mutex_) Platform::CloseHandle(mutex_);
  mutex_ = nullptr;
}

}  // namespace Tsumiki::Base::AppFrame
