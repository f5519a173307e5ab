// Throughput of the copy pass on the native port against `cp -r` of the same
// tree followed by `sync`, for one large file and for many 16 KiB files,
// with write-through (the default: a file reported copied is on stable
// storage) and without it (then followed by `sync` as well, for a fair
// comparison); and the durable pass that checks every file against a
// manifest (size and CRC-32 of the bytes read), with the cost of that check.
// Disk use at most twice the tree.
// Usage: bench_copy [--big-mib N] [--small-files N] [--quick] [--repeat N] [scratch parent]
//   defaults: 1024 MiB, 20,000 files, /tmp; --quick: 64 MiB and 2,000 files.
//   --repeat N: the durable pass and the checked one N times each, in turn;
//   the best of each counts (a shared machine's noise).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/auxiliary/copy_checksum.h"
#include "base/auxiliary/distribution_manifest.h"
#include "base/auxiliary/setup_helper2.h"
#include "bench/bench_support.h"
#include "platform/dialog.h"

namespace {

using Tsumiki::Base::Auxiliary::CCopyChecksum;
using Tsumiki::Base::Auxiliary::CDistributionManifest;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Base::Auxiliary::ManifestEntry;
using Tsumiki::Bench::RemoveTree;
using Tsumiki::Bench::ScratchFolder;
using Tsumiki::Bench::Seconds;
using Tsumiki::Bench::Shell;
using Tsumiki::Bench::WindowsPath;
using Clock = std::chrono::steady_clock;

int AnswerCancel(void*, const std::string& text, const std::string& caption, std::uint32_t) {
  std::fprintf(stderr, "unexpected box: %s\n", caption.c_str());
  (void)text;
  return 2;
}

struct Tree {
  std::vector<std::string> files;  // relative, with backslashes
  std::uint64_t bytes = 0;
};

void WriteFile(const std::string& path, std::uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  for (std::uint64_t done = 0; done < size;) {
    std::uint64_t piece = std::min<std::uint64_t>(block.size(), size - done);
    out.write(block.data(), static_cast<std::streamsize>(piece));
    done += piece;
  }
}

Tree MakeBig(const std::string& src, std::uint64_t mib) {
  std::filesystem::create_directories(src);
  WriteFile(src + "/big.bin", mib << 20);
  return {{"big.bin"}, mib << 20};
}

Tree MakeSmall(const std::string& src, int count) {
  Tree tree;
  for (int i = 0; i < count; ++i) {
    const std::string folder = "d" + std::to_string(i / 100);
    if (i % 100 == 0) std::filesystem::create_directories(src + "/" + folder);
    const std::string name = "f" + std::to_string(i) + ".bin";
    WriteFile(src + "/" + folder + "/" + name, 16384);
    tree.files.push_back(folder + "\\" + name);
    tree.bytes += 16384;
  }
  return tree;
}

// cp -r of the tree, then sync; the copy is removed afterwards.
double TimeCp(const std::string& src, const std::string& dst) {
  Shell("sync");
  auto t0 = Clock::now();
  Shell("cp -r '" + src + "' '" + dst + "' && sync");
  double seconds = Seconds(Clock::now() - t0);
  RemoveTree(dst);
  Shell("sync");
  return seconds;
}

// The tree's manifest, its files read once (not timed); `crcSeconds` is
// the time the CRC-32 alone took over the bytes in memory.
CDistributionManifest ManifestOf(const std::string& src, const Tree& tree, double& crcSeconds) {
  std::vector<ManifestEntry> entries;
  std::vector<char> block(16384);
  crcSeconds = 0;
  for (const std::string& file : tree.files) {
    std::string host = file;
    std::replace(host.begin(), host.end(), '\\', '/');
    std::ifstream in(src + "/" + host, std::ios::binary);
    CCopyChecksum checksum;
    while (in) {
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      auto t0 = Clock::now();
      checksum.Add(block.data(), static_cast<std::size_t>(in.gcount()));
      crcSeconds += Seconds(Clock::now() - t0);
    }
    entries.push_back({file, checksum.Size(), checksum.Crc()});
  }
  CDistributionManifest manifest;
  std::string error;
  if (!manifest.Parse(CDistributionManifest::Format(entries), error)) std::fprintf(stderr, "%s\n", error.c_str());
  manifest.SetRoot(WindowsPath(src));
  return manifest;
}

// The worker's copy pass; without write-through a sync follows so the
// figure covers the same work as cp + sync. With a manifest every file is
// checked as it is read.
double TimeWorker(const std::string& scratch, const std::string& src, const std::string& dst, const Tree& tree,
                  bool writeThrough, const CDistributionManifest* manifest = nullptr) {
  Shell("sync");
  CSetupHelper2 helper(WindowsPath(scratch) + "\\info");
  helper.SetManifest(manifest);
  helper.SetSourceDirectory(WindowsPath(src));
  helper.SetInstallDirectory(WindowsPath(dst));
  for (const std::string& file : tree.files) helper.AddFile(file);
  helper.SetTotalSize(tree.bytes);
  helper.SetWriteThrough(writeThrough);
  auto t0 = Clock::now();
  helper.Start();
  while (!helper.IsFinished() && !helper.IsAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  helper.Terminate();
  if (!writeThrough) Shell("sync");
  double seconds = Seconds(Clock::now() - t0);
  if (helper.IsAborted()) std::fprintf(stderr, "the copy pass was aborted\n");
  helper.Commit();
  RemoveTree(dst);
  Shell("sync");
  return seconds;
}

void Report(const char* name, const Tree& tree, double cp, double through, double plain, double verified,
            double crc) {
  const double mib = static_cast<double>(tree.bytes) / (1 << 20);
  std::printf("%s: %zu file(s), %.0f MiB\n", name, tree.files.size(), mib);
  std::printf("  cp -r + sync                 %8.2f s  %8.1f MiB/s\n", cp, mib / cp);
  std::printf("  copy pass, write-through     %8.2f s  %8.1f MiB/s  ratio to cp %.2f\n", through, mib / through,
              through / cp);
  std::printf("  copy pass, no write-through  %8.2f s  %8.1f MiB/s  ratio to cp %.2f  (with a final sync)\n", plain,
              mib / plain, plain / cp);
  std::printf("  write-through costs          %.2f times the plain copy pass\n", through / plain);
  std::printf("  copy pass, write-through, checked against the manifest  %8.2f s  %+.1f %% over the durable pass\n",
              verified, (verified / through - 1) * 100);
  std::printf("  CRC-32 alone over the bytes  %8.3f s  %.2f %% of the durable pass\n", crc, crc / through * 100);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bigMib = 1024;
  int smallFiles = 20000;
  int repeat = 1;
  std::string parent = "/tmp";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--big-mib" && i + 1 < argc) {
      bigMib = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--small-files" && i + 1 < argc) {
      smallFiles = std::atoi(argv[++i]);
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--quick") {
      bigMib = 64;
      smallFiles = 2000;
    } else {
      parent = arg;
    }
  }
  Tsumiki::Platform::SetMessageBoxAnswerer(&AnswerCancel);
  {
    ScratchFolder scratch(parent);
    const std::string src = scratch.Host() + "/src", dst = scratch.Host() + "/dst";
    Tree tree = MakeBig(src, bigMib);
    double cp = TimeCp(src, dst);
    double plain = TimeWorker(scratch.Host(), src, dst, tree, false);
    double crc = 0;
    const CDistributionManifest manifest = ManifestOf(src, tree, crc);
    double through = 0, verified = 0;
    for (int i = 0; i < repeat; ++i) {
      const double once = TimeWorker(scratch.Host(), src, dst, tree, true);
      const double checked = TimeWorker(scratch.Host(), src, dst, tree, true, &manifest);
      through = i == 0 ? once : std::min(through, once);
      verified = i == 0 ? checked : std::min(verified, checked);
    }
    Report("one large file", tree, cp, through, plain, verified, crc);
  }
  {
    ScratchFolder scratch(parent);
    const std::string src = scratch.Host() + "/src", dst = scratch.Host() + "/dst";
    Tree tree = MakeSmall(src, smallFiles);
    double cp = TimeCp(src, dst);
    double plain = TimeWorker(scratch.Host(), src, dst, tree, false);
    double crc = 0;
    const CDistributionManifest manifest = ManifestOf(src, tree, crc);
    double through = 0, verified = 0;
    for (int i = 0; i < repeat; ++i) {
      const double once = TimeWorker(scratch.Host(), src, dst, tree, true);
      const double checked = TimeWorker(scratch.Host(), src, dst, tree, true, &manifest);
      through = i == 0 ? once : std::min(through, once);
      verified = i == 0 ? checked : std::min(verified, checked);
    }
    Report("16 KiB files", tree, cp, through, plain, verified, crc);
  }
  return 0;
}
