// Scratch folders, host/Windows path forms and timing for the benchmarks.
#pragma once

#include <chrono>
#include <string>

namespace Tsumiki::Bench {

// A host folder as the programs name it on the native port ("Z:\tmp\x").
std::string WindowsPath(const std::string& hostPath);

// A fresh, empty scratch folder under `parent` (host path); removed with
// everything in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& parent);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Host() const { return host_; }

 private:
  std::string host_;
};

// Runs a shell command; false when it fails.
bool Shell(const std::string& command);
// Removes a host path and everything below it.
void RemoveTree(const std::string& hostPath);

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace Tsumiki::Bench
