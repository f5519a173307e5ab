/*
 * Helpers that give each benchmark a randomly named host folder (removed with its contents on
 * destruction), the Z:-prefixed backslash form of host paths, and a shell runner.
 */
#include "bench/bench_support.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace Tsumiki::Bench {

std::string WindowsPath(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

ScratchFolder::ScratchFolder(const std::string& parent) {
  std::random_device random;
  host_ = parent + "/tsumiki-bench-" + std::to_string(random());
  std::filesystem::create_directories(host_);
}

ScratchFolder::~ScratchFolder() { RemoveTree(host_); }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

void RemoveTree(const std::string& hostPath) {
  std::error_code ignored;
  // The error_code overload puts failures into a discarded code instead of throwing.
  std::filesystem::remove_all(hostPath, ignored);
}

}  // namespace Tsumiki::Bench
