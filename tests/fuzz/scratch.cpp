/*
 * Gives each fuzzing process one scratch folder, made once on first use and kept in function
 * statics. HostFolder is the real folder, under TSUMIKI_FUZZ_SCRATCH or the system temp folder.
 * ScratchFolder is the same folder in backslash form prefixed with "Z:", as the code under test
 * expects. WriteScratch takes names in that backslash form and turns them into host paths.
 */
#include "tests/fuzz/scratch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace Tsumiki::Fuzz {

namespace fs = std::filesystem;

namespace {

const fs::path& HostFolder() {
  static const fs::path folder = [] {
    // Under TSUMIKI_FUZZ_SCRATCH when set (the run script's own folder).
    std::random_device random;
    const char* parent = std::getenv("TSUMIKI_FUZZ_SCRATCH");
    // An empty variable counts as unset; the random number keeps concurrent processes apart.
    fs::path path = (parent && *parent ? fs::path(parent) : fs::temp_directory_path()) /
                    ("tsumiki-fuzz-" + std::to_string(random()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    // For example, /tmp/tsumiki-fuzz-42 becomes Z:\tmp\tsumiki-fuzz-42.
    std::string text = "Z:" + HostFolder().string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  }();
  return folder;
}

void WriteScratch(const std::string& relative, const unsigned char* data, size_t size) {
  std::string host = relative;
  // "dst\\~TsumikiInstall.journal" becomes "dst/~TsumikiInstall.journal", so nested names land in
  // a host subfolder.
  std::replace(host.begin(), host.end(), '\\', '/');
  const fs::path path = HostFolder() / host;
  // Creates the parent folder first, so a nested name can be written even before its subfolder
  // exists.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace Tsumiki::Fuzz
