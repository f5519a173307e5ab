// Serving archive members: a 64 MiB member loaded and read whole against
// zlib's uncompress of the same stream plus one memcpy; name look-ups in a
// directory of 1,000 and 10,000 entries; the block copy against an SSE2
// streaming copy. Prints figures and ratios.
#include <emmintrin.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/file/block_copy.h"
#include "base/file/file.h"
#include "base/file/pak_format.h"
#include "tools/pak/pak_writer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
namespace Format = Tsumiki::Base::File::Pak;
namespace Writer = Tsumiki::Tools::Pak;

namespace {

// The run's random host folder, set once in main before any measurement and removed at the end;
// every path below hangs from it.
fs::path scratch;

// Host path in the framework's form, e.g. /tmp/a/b.bin becomes Z:\tmp\a\b.bin.
std::string Framework(const fs::path& host) {
  std::string text = "Z:" + host.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

void WriteHost(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are on disk before any
  // Load reads them.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <typename F>
double BestSeconds(int runs, F&& body) {
  // Keeps the fastest of the runs; with zero runs the starting 1e9 comes back.
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Text-like bytes that deflate about as well as game data does (roughly 3:1).
std::string SampleBytes(size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    // A fixed linear congruential sequence, so every run builds the same bytes; bits 16 and up,
    // mod 37, pick one of the 37 characters of the literal, never its terminating zero.
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<char>("etaoinshrdlu cmfwyp\r\nETAOIN0123456789"[(state >> 16) % 37]);
  }
  return bytes;
}

void MemberServing() {
  const size_t size = 64u << 20;
  const std::string data = SampleBytes(size);
  std::string archive, error;
  Writer::BuildSingleArchive("big.bin", data, archive, error);
  WriteHost(scratch / "big98105110.pak", archive);
  // Only the archive is written to the host, no big.bin itself, so Load must serve the member from
  // the archive.
  const std::string name = Framework(scratch / "big.bin");

  std::vector<char> out(size);
  const double served = BestSeconds(5, [&] {
    Tsumiki::Base::File::CFile file;
    // Load must return 1 and Read must hand back all 64 MiB; anything else is printed, not thrown.
    if (file.Load(name) != 1 || file.Read(out.data(), 1, file.GetSize()) != size) std::puts("load failed");
  });
  // Checked after the timing, on the bytes of the last run.
  if (std::memcmp(out.data(), data.data(), size) != 0) std::puts("content differs");

  // The same stream, unscrambled once, then uncompress and one memcpy.
  const std::uint32_t offset = 14 + 7 + 8;
  // The archive after its first 29 bytes, descrambled once outside the timing, so the baseline
  // times only inflating and the copy.
  std::string stored = archive.substr(offset);
  Format::Scramble(reinterpret_cast<unsigned char*>(stored.data()), static_cast<std::uint32_t>(stored.size()));
  std::vector<unsigned char> inflated(size + 1);
  const double baseline = BestSeconds(5, [&] {
    // produced starts at the full size as uncompress's room; the result code is not checked.
    uLongf produced = size;
    uncompress(inflated.data(), &produced, reinterpret_cast<const Bytef*>(stored.data()),
               static_cast<uLong>(stored.size() - 4));
    std::memcpy(out.data(), inflated.data(), size);
  });
  std::printf("64 MiB member (stored %.1f MiB): Load+Read %.1f ms, uncompress+memcpy %.1f ms, ratio %.3f\n",
              archive.size() / 1048576.0, served * 1e3, baseline * 1e3, served / baseline);
}

void LookUps(int entries) {
  std::vector<Writer::Member> members;
  for (int i = 0; i < entries; ++i) members.push_back({"folder\\entry" + std::to_string(i) + ".dat", "x"});
  std::string archive, error;
  Writer::BuildMultiArchive(members, archive, error);
  const fs::path folder = scratch / ("dir" + std::to_string(entries));
  WriteHost(folder.string() + ".pak", archive);
  const std::string last = Framework(folder / "FOLDER" / ("entry" + std::to_string(entries - 1) + ".dat"));
  const std::string missing = Framework(folder / "folder" / "nothing.dat");
  const int runs = 200;
  // Each timing covers 200 Loads, each with a fresh CFile; the printout divides by runs to give
  // microseconds per Load.
  const double found = BestSeconds(3, [&] {
    for (int i = 0; i < runs; ++i) {
      Tsumiki::Base::File::CFile file;
      if (file.Load(last) != 1) std::puts("look-up failed");
    }
  });
  const double absent = BestSeconds(3, [&] {
    for (int i = 0; i < runs; ++i) {
      Tsumiki::Base::File::CFile file;
      file.Load(missing);
    }
  });
  std::printf("%6d entries: last entry %.1f us per Load, missing name %.1f us per Load\n", entries,
              found / runs * 1e6, absent / runs * 1e6);
}

// 64-byte blocks with SSE2 loads and non-temporal stores.
void StreamingCopy(void* destination, const void* source, size_t size) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  // Copies single bytes until the destination is 16-byte aligned, as _mm_stream_si128 needs; a
  // destination address ending in 9 copies 7 bytes here.
  while (size && (reinterpret_cast<std::uintptr_t>(d) & 15)) {
    *d++ = *s++;
    --size;
  }
  for (; size >= 64; size -= 64, d += 64, s += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(s + 568), _MM_HINT_NTA);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
    // Non-temporal stores that bypass the cache; the loads above are unaligned, since only the
    // destination was aligned.
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
  }
  // The fence orders the streamed stores before the memcpy of the fewer than 64 bytes left.
  _mm_sfence();
  std::memcpy(d, s, size);
}

void Copies() {
  for (size_t size : {size_t{256}, size_t{4096}, size_t{65536}, size_t{262144}, size_t{4} << 20, size_t{64} << 20}) {
    std::vector<unsigned char> from(size, 1), to(size);
    // About 256 MiB per timing at every size: 1,048,576 copies of 256 bytes, 4 copies of 64 MiB.
    const int runs = static_cast<int>(std::max<size_t>(1, (256u << 20) / size));
    const double plain = BestSeconds(3, [&] {
      for (int i = 0; i < runs; ++i) Tsumiki::Base::File::BlockCopy(to.data(), from.data(), size);
    });
    const double streaming = BestSeconds(3, [&] {
      for (int i = 0; i < runs; ++i) StreamingCopy(to.data(), from.data(), size);
    });
    // Rates in decimal GB/s from the bytes moved over the best time; a last figure below 1 means
    // streaming was faster.
    std::printf("copy %9zu bytes: memcpy %6.2f GB/s, SSE2 streaming %6.2f GB/s, streaming/memcpy time %.2f\n", size,
                size * runs / plain / 1e9, size * runs / streaming / 1e9, streaming / plain);
  }
}

}  // namespace

int main() {
  // A random suffix keeps runs apart; remove_all at the end deletes the archives written below it.
  scratch = fs::temp_directory_path() / ("tsumiki-pak-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(scratch);
  MemberServing();
  LookUps(1000);
  LookUps(10000);
  Copies();
  fs::remove_all(scratch);
  return 0;
}
