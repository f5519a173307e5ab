#include "setup/locate_base_product.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/auxiliary/path_text.h"
#include "base/auxiliary/setup_helper2.h"
#include "platform/dialog.h"
#include "platform/path_query.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace Tsumiki::Setup {

namespace {

constexpr const char* kLauncherKey = "SOFTWARE\\DMM GAMES\\Launcher\\Content\\gp_r4t7w2k9";
constexpr const char* kLauncherKeyWow64 = "SOFTWARE\\Wow6432Node\\DMM GAMES\\Launcher\\Content\\gp_r4t7w2k9";
// The "Path" value is read into a zero-filled buffer of this size.
constexpr std::uint32_t kPathBufferSize = 1024;

bool FindRecordFolder(const std::string& title, const std::string& informationFolder, std::string& folder) {
  // The helper holds the setup-information file open: it goes right after
  // the lookup.
  std::unique_ptr<Base::Auxiliary::CSetupHelper2> helper =
      informationFolder.empty() ? std::make_unique<Base::Auxiliary::CSetupHelper2>()
                                : std::make_unique<Base::Auxiliary::CSetupHelper2>(informationFolder);
  Base::Auxiliary::SetupInformationRecord record;
  if (!helper->FindSetupInformation(title, record)) return false;
  folder = record.Directory;
  return true;
}

}  // namespace

std::string LauncherRegistryKey(bool haveArchitecture, std::uint16_t architecture, bool wow64) {
  if (!haveArchitecture) return "";
  switch (architecture) {
    case Platform::kProcessorArchitectureIntel:
      return kLauncherKey;
    case Platform::kProcessorArchitectureIa64:
    case Platform::kProcessorArchitectureAmd64:
      return wow64 ? kLauncherKey : kLauncherKeyWow64;
    default:
      return "";
  }
}

void DestinationFromRecordFolder(const std::string& folder, SetupValues& values) {
  // "\\data" counts only where its backslash is a character of its own, not
  // the second byte of one such as "ソ" (83 5C).
  const bool hasData = Base::Auxiliary::FindText(folder, "\\data") != std::string::npos;
  const std::string candidate = hasData ? folder : folder + "\\data";
  // A candidate that does not fit the destination cannot be taken.
  if (FitsSetupValue(candidate) && Platform::PathIsDirectory(candidate)) {
    values.destination = candidate;
    values.baseLocationKind = "2";
  } else {
    values.destination = folder;
    values.baseLocationKind = "0";
  }
}

bool DestinationFromLauncherRegistry(SetupValues& values) {
  std::uint16_t architecture = 0;
  const bool haveArchitecture = Platform::GetNativeProcessorArchitecture(architecture);
  const std::string key = LauncherRegistryKey(
      haveArchitecture, architecture,
      haveArchitecture && architecture != Platform::kProcessorArchitectureIntel && Platform::IsOwnProcessWow64());
  if (key.empty()) return false;
  Platform::Handle handle = Platform::OpenRegistryKey(Platform::RegistryRoot::kLocalMachine, key, Platform::kKeyRead);
  if (!handle) {
    Platform::MessageBox(nullptr, "レジストリのオープンに失敗", "！レジストリへアクセス！", Platform::kMbOk);
    return false;
  }
  std::vector<char> buffer(kPathBufferSize, 0);
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // A missing value leaves the text empty; one that does not fit the buffer
  // is refused rather than cut into a different folder.
  bool fits = true;
  if (Platform::QueryRegistryValue(handle, "Path", type, nullptr, size)) {
    if (size > kPathBufferSize) {
      fits = false;
    } else {
      size = kPathBufferSize;
      if (!Platform::QueryRegistryValue(handle, "Path", type, buffer.data(), size)) std::fill(buffer.begin(), buffer.end(), 0);
    }
  }
  Platform::CloseRegistryKey(handle);
  // The last byte stays zero: a text that fills the buffer has lost its end.
  if (!fits || buffer[kPathBufferSize - 1] != 0) return false;
  const std::string path(buffer.data());
  if (!FitsSetupValue(path)) return false;
  values.destination = path;
  values.baseLocationKind = "1";
  return true;
}

bool LocateBaseProduct(SetupValues& values, const std::string& informationFolder) {
  std::string folder;
  if (FindRecordFolder(values.applicationName, informationFolder, folder)) {
    DestinationFromRecordFolder(folder, values);
    return true;
  }
  return DestinationFromLauncherRegistry(values);
}

}  // namespace Tsumiki::Setup
