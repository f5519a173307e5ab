// Building the uninstall lists (Start), the rollback's folder list (Cancel)
// and writing uninstall.ini grow linearly with the number of files: 100,000
// files in 2,000 folders take about ten times as long as 10,000 files in 200.
// Usage: bench_uninstall_lists [scratch parent folder, default /tmp]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "base/auxiliary/setup_helper2.h"
#include "bench/bench_support.h"
#include "platform/dialog.h"

namespace {

using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Bench::ScratchFolder;
using Tsumiki::Bench::Seconds;
using Tsumiki::Bench::WindowsPath;
using Clock = std::chrono::steady_clock;

// The copy pass is refused at once (no room for an endless total): only the
// lists are measured, not the copying.
int AnswerOk(void*, const std::string&, const std::string&, std::uint32_t) { return 1; }

struct Figures {
  double start;
  double cancel;
  double record;
  double Total() const { return start + cancel + record; }
};

Figures Measure(const std::string& parent, int files, int folders) {
  ScratchFolder scratch(parent);
  std::filesystem::create_directories(scratch.Host() + "/install");
  const std::string root = WindowsPath(scratch.Host());
  CSetupHelper2 helper(root + "\\info");
  helper.SetAppName("Bench");
  helper.SetSourceDirectory(root + "\\src");
  helper.SetInstallDirectory(root + "\\install");
  const int perFolder = files / folders;
  for (int i = 0; i < files; ++i) {
    const int folder = i / perFolder;
    // Two levels, so each file brings a folder and its parent.
    helper.AddFile("g" + std::to_string(folder / 10) + "\\d" + std::to_string(folder) + "\\file" +
                   std::to_string(i) + ".dat");
  }
  helper.SetTotalSize(UINT64_MAX);

  Figures figures{};
  auto t0 = Clock::now();
  helper.Start();
  while (!helper.IsAborted()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  helper.Terminate();
  auto t1 = Clock::now();
  if (!helper.WriteUninstallRecord("uninstall.ini")) std::fprintf(stderr, "uninstall.ini could not be written\n");
  auto t2 = Clock::now();
  helper.Cancel();
  auto t3 = Clock::now();
  figures.start = Seconds(t1 - t0);
  figures.record = Seconds(t2 - t1);
  figures.cancel = Seconds(t3 - t2);
  return figures;
}

Figures Best(const std::string& parent, int files, int folders, int runs) {
  Figures best = Measure(parent, files, folders);
  for (int i = 1; i < runs; ++i) {
    Figures next = Measure(parent, files, folders);
    if (next.Total() < best.Total()) best = next;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string parent = argc > 1 ? argv[1] : "/tmp";
  Tsumiki::Platform::SetMessageBoxAnswerer(&AnswerOk);
  const Figures small = Best(parent, 10000, 200, 3);
  const Figures large = Best(parent, 100000, 2000, 3);
  std::printf("%-28s %10s %10s %10s %10s\n", "files (folders)", "Start s", "Cancel s", "record s", "total s");
  std::printf("%-28s %10.4f %10.4f %10.4f %10.4f\n", "10,000 (200)", small.start, small.cancel, small.record,
              small.Total());
  std::printf("%-28s %10.4f %10.4f %10.4f %10.4f\n", "100,000 (2,000)", large.start, large.cancel, large.record,
              large.Total());
  std::printf("ratio (ten times the files): %.2f\n", large.Total() / small.Total());
  return 0;
}
