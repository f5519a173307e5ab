// The durable copy pass on the native port against `cp -r` of the same tree
// followed by `sync`, for one large file, many 16 KiB files and many 4 KiB
// files. The pass is timed as the installer runs it: the copy, then
// MakeCopyDurable (one sync per file system, each new folder synced), so
// both sides end with every byte on stable storage. The two run in turn,
// several times; each pair gives a ratio, printed as min and median. Each
// run also times the pass checked against a manifest (size and CRC-32 of
// the bytes read), for the cost of that check.
// Disk use at most twice the largest tree.
// Usage: bench_copy [--big-mib N] [--small-files N] [--tiny-files N] [--runs N]
//                   [--only big|small|tiny] [--quick] [scratch parent]
//   defaults: 1024 MiB, 20,000 x 16 KiB, 100,000 x 4 KiB, 5 runs, /tmp;
//   --quick: 64 MiB, 2,000 and 5,000 files, 3 runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A pass that was aborted or could not be made durable: the run fails.
bool passFailed = false;
// How long the last pass spent in MakeCopyDurable.
double durableSeconds = 0;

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

// `count` files of `size` bytes, 100 to a folder.
Tree MakeMany(const std::string& src, int count, std::uint64_t size) {
  Tree tree;
  for (int i = 0; i < count; ++i) {
    const std::string folder = "d" + std::to_string(i / 100);
    if (i % 100 == 0) std::filesystem::create_directories(src + "/" + folder);
    const std::string name = "f" + std::to_string(i) + ".bin";
    WriteFile(src + "/" + folder + "/" + name, size);
    tree.files.push_back(folder + "\\" + name);
    tree.bytes += size;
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

// The worker's copy pass up to and including MakeCopyDurable; with a
// manifest, every file is checked as it is read.
double TimeWorker(const std::string& scratch, const std::string& src, const std::string& dst, const Tree& tree,
                  const CDistributionManifest* manifest = nullptr) {
  Shell("sync");
  CSetupHelper2 helper(WindowsPath(scratch) + "\\info");
  helper.SetSourceDirectory(WindowsPath(src));
  helper.SetInstallDirectory(WindowsPath(dst));
  helper.SetManifest(manifest);
  for (const std::string& file : tree.files) helper.AddFile(file);
  helper.SetTotalSize(tree.bytes);
  auto t0 = Clock::now();
  helper.Start();
  while (!helper.IsFinished() && !helper.IsAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  helper.Terminate();
  auto t1 = Clock::now();
  const bool durable = helper.MakeCopyDurable();
  double seconds = Seconds(Clock::now() - t0);
  durableSeconds = Seconds(Clock::now() - t1);
  if (helper.IsAborted()) std::fprintf(stderr, "the copy pass was aborted\n");
  if (!durable) std::fprintf(stderr, "the copy could not be made durable\n");
  passFailed = passFailed || helper.IsAborted() || !durable;
  helper.Commit();
  RemoveTree(dst);
  Shell("sync");
  return seconds;
}

double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Measure(const char* name, const std::string& parent, int runs, Tree (*make)(const std::string&, void*),
             void* shape) {
  ScratchFolder scratch(parent);
  const std::string src = scratch.Host() + "/src", dst = scratch.Host() + "/dst";
  const Tree tree = make(src, shape);
  double crc = 0;
  const CDistributionManifest manifest = ManifestOf(src, tree, crc);
  std::vector<double> cp, pass, ratio, durable, checked;
  for (int run = 0; run < runs; ++run) {
    // Each pair in turn, the order alternating, so that drift of the
    // machine's speed falls on both sides.
    double c, p;
    if (run % 2 == 0) {
      c = TimeCp(src, dst);
      p = TimeWorker(scratch.Host(), src, dst, tree);
    } else {
      p = TimeWorker(scratch.Host(), src, dst, tree);
      c = TimeCp(src, dst);
    }
    // The same pass checked against the distribution's manifest.
    checked.push_back(TimeWorker(scratch.Host(), src, dst, tree, &manifest) / p);
    cp.push_back(c);
    pass.push_back(p);
    ratio.push_back(p / c);
    durable.push_back(durableSeconds);
    std::printf("  run %d: cp -r + sync %.2f s, durable pass %.2f s (durability step %.2f s), ratio %.2f\n",
                run + 1, c, p, durableSeconds, p / c);
    std::fflush(stdout);
  }
  const double mib = static_cast<double>(tree.bytes) / (1 << 20);
  std::printf("%s: %zu file(s), %.0f MiB, %d runs\n", name, tree.files.size(), mib, runs);
  std::printf("  cp -r + sync    median %7.2f s  min %7.2f s\n", Median(cp), Min(cp));
  std::printf("  durable pass    median %7.2f s  min %7.2f s\n", Median(pass), Min(pass));
  std::printf("  of which sync   median %7.2f s  min %7.2f s\n", Median(durable), Min(durable));
  std::printf("  ratio           median %7.2f    min %7.2f\n", Median(ratio), Min(ratio));
  std::printf("  manifest check  median %+6.1f %%  min %+6.1f %% over the durable pass; CRC-32 alone %.3f s (%.2f %%)\n",
              (Median(checked) - 1) * 100, (Min(checked) - 1) * 100, crc, crc / Median(pass) * 100);
  std::fflush(stdout);
}

struct Many {
  int count;
  std::uint64_t size;
};

Tree MakeBigShape(const std::string& src, void* shape) { return MakeBig(src, *static_cast<std::uint64_t*>(shape)); }
Tree MakeManyShape(const std::string& src, void* shape) {
  const Many& many = *static_cast<Many*>(shape);
  return MakeMany(src, many.count, many.size);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bigMib = 1024;
  Many small{20000, 16384}, tiny{100000, 4096};
  int runs = 5;
  std::string only, parent = "/tmp";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--big-mib" && i + 1 < argc) {
      bigMib = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--small-files" && i + 1 < argc) {
      small.count = std::atoi(argv[++i]);
    } else if (arg == "--tiny-files" && i + 1 < argc) {
      tiny.count = std::atoi(argv[++i]);
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--quick") {
      bigMib = 64;
      small.count = 2000;
      tiny.count = 5000;
      runs = 3;
    } else {
      parent = arg;
    }
  }
  Tsumiki::Platform::SetMessageBoxAnswerer(&AnswerCancel);
  if (only.empty() || only == "big") Measure("one large file", parent, runs, &MakeBigShape, &bigMib);
  if (only.empty() || only == "small") Measure("16 KiB files", parent, runs, &MakeManyShape, &small);
  if (only.empty() || only == "tiny") Measure("4 KiB files", parent, runs, &MakeManyShape, &tiny);
  return passFailed ? 1 : 0;
}
