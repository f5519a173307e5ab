// The .pak member format: name keys, the scrambling, the single-member
// archive name, the member decoder and the writer's round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/file/pak_format.h"
#include "base/file/zip.h"
#include "tools/pak/pak_writer.h"

namespace {

namespace Format = Tsumiki::Base::File::Pak;
namespace Writer = Tsumiki::Tools::Pak;
using Tsumiki::Base::File::CZip;

// Each int is narrowed to char, so values of 0x80 and up give bytes that read as negative where
// char is signed, as the name-key and archive-name cases need.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// zlib's stream of "hi" (level 9) and the stored member made of it: size
// trailer 2, then the first three bytes scrambled with 0x23, 0x18, 0xC0.
const std::string kHiStream = Bytes({0x78, 0xda, 0xcb, 0xc8, 0x04, 0x00, 0x01, 0x3b, 0x00, 0xd2});
const std::string kHiStored =
    Bytes({0x5b, 0xc2, 0x0b, 0xc8, 0x04, 0x00, 0x01, 0x3b, 0x00, 0xd2, 0x02, 0x00, 0x00, 0x00});

// Each byte is added as a signed value, and the sum wraps in 32 bits. 0xFF counts as -1, giving
// 0xFFFFFFFF, and an empty name sums to 0.
TEST(PakFormat, NameKeySumsSignedBytesUpToTheTerminator) {
  struct Case {
    std::string name;
    std::uint32_t key;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"a", 97},
      {"Dir\\Hi.txt", 0x3ba},
      {Bytes({0xff}), 0xFFFFFFFFu},               // -1
      {Bytes({0x80, 0x01}), 0xFFFFFF81u},         // -128 + 1
      {"ソ", static_cast<std::uint32_t>(-125 + 92)},  // 83 5C
      {std::string("ab\0cd", 5), 97 + 98},        // stops at the zero byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Format::NameKey(c.name), c.key);
  }
}

// The sizes straddle multiples of 8, because the key depends on the size shifted right by 3.
TEST(PakFormat, ScramblingChangesOnlyTheFirstThreeBytesAndUndoesItself) {
  for (std::uint32_t size : {1u, 2u, 3u, 4u, 7u, 8u, 14u, 31u, 32u, 33u, 255u, 2048u, 4096u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> bytes(size, 0);
    Format::Scramble(bytes.data(), size);
    // Scrambling zeros leaves the key bytes themselves. For size 14, k is 1 + 0x22 = 0x23, and k
    // << 3 and k << 6 keep only their low bytes, 0x18 and 0xC0.
    const unsigned char k = static_cast<unsigned char>((size >> 3) + 0x22);
    const unsigned char expected[3] = {k, static_cast<unsigned char>(k << 3), static_cast<unsigned char>(k << 6)};
    for (std::uint32_t i = 0; i < size; ++i) EXPECT_EQ(bytes[i], i < 3 ? expected[i] : 0) << "byte " << i;
    // A second pass at the same size restores the zeros, so scrambling is its own inverse.
    Format::Scramble(bytes.data(), size);
    EXPECT_EQ(bytes, std::vector<unsigned char>(size, 0));
  }
}

// The bytes of the last extension become signed decimal numbers before ".pak": "bmp" gives 98,
// 109, 112. Only the final dot counts, as "archive.tar.gz" shows, and a name without one just
// gains ".pak".
TEST(PakFormat, SingleMemberArchiveName) {
  struct Case {
    std::string full, archive;
  };
  const std::vector<Case> cases = {
      {"C:\\game\\data\\title.bmp", "C:\\game\\data\\title98109112.pak"},
      {"C:\\cfg\\init.ini", "C:\\cfg\\init105110105.pak"},
      {"C:\\a\\archive.tar.gz", "C:\\a\\archive.tar103122.pak"},
      {"C:\\a\\noext", "C:\\a\\noext.pak"},
      {"C:\\a\\x.B", "C:\\a\\x66.pak"},
      {"C:\\a\\x." + Bytes({0xb1}), "C:\\a\\x-79.pak"},  // half-width katakana: a negative byte
      {"C:\\title.bmp", "C:\\title98109112.pak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(Format::SingleMemberArchivePath(c.full), c.archive);
  }
}

// Stored sizes of 4 or less leave no room for a stream beside the trailer. The two 5-byte cases
// put the limit at exactly 2056 bytes, and 0xFFFFFFFF is refused even when the stored size equals
// it.
TEST(PakFormat, InflatedSizeMustFitTheStoredSize) {
  struct Case {
    std::uint32_t stored, inflated;
    bool plausible;
  };
  const std::vector<Case> cases = {
      {14, 2, true},
      {4, 0, false},  // no room for a stream
      {0, 0, false},
      {5, 1032 + 1024, true},
      {5, 1032 + 1025, false},
      {70000, 64u << 20, true},             // 64 MiB of zeros compresses to about 65 KB
      {14, 0xC0000000u, false},            // a bomb
      {0xFFFFFFFFu, 0xFFFFFFFFu, false},  // the size plus one would wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " -> " << c.inflated);
    EXPECT_EQ(Format::PlausibleInflatedSize(c.stored, c.inflated), c.plausible);
  }
}

// One decoder input: the stored member bytes, whether Decode should succeed, and the output
// expected when it does.
struct DecodeCase {
  const char* what;
  std::string stored;
  bool decoded;
  std::string output;
};

// The key depends only on the length, which the swap keeps unchanged, so one Scramble call undoes
// the scrambling and the second redoes it.
std::string WithTrailer(std::string stored, std::uint32_t size) {
  // Unscramble, replace the size, scramble again.
  Format::Scramble(reinterpret_cast<unsigned char*>(stored.data()), static_cast<std::uint32_t>(stored.size()));
  // The last four bytes hold the recorded size; the zlib stream before them is kept as it is.
  const std::string stream = stored.substr(0, stored.size() - 4);
  std::string out = stream;
  Format::AppendU32(out, size);
  Format::Scramble(reinterpret_cast<unsigned char*>(out.data()), static_cast<std::uint32_t>(out.size()));
  return out;
}

// A recorded size above the real data still decodes. One below it, an implausible one or one that
// wraps is refused, and so are a bad checksum and a shortened stream.
TEST(CZip, DecodesStoredMembersAndRefusesBadOnes) {
  std::string damaged = kHiStored;
  damaged[7] ^= 0x40;  // the Adler-32 no longer matches
  const std::vector<DecodeCase> cases = {
      {"written by hand", kHiStored, true, "hi"},
      {"by the writer", Writer::EncodeMember("hello, pak"), true, "hello, pak"},
      {"empty member", Writer::EncodeMember(""), true, ""},
      {"recorded size larger than the data", WithTrailer(kHiStored, 10), true, "hi"},
      {"recorded size too small", WithTrailer(kHiStored, 1), false, ""},
      {"bomb: absurd recorded size", WithTrailer(kHiStored, 0xC0000000u), false, ""},
      {"size that wraps", WithTrailer(kHiStored, 0xFFFFFFFFu), false, ""},
      {"damaged checksum", damaged, false, ""},
      {"stream cut short", kHiStored.substr(0, 6) + kHiStored.substr(10), false, ""},
      {"only the size", Bytes({0x22, 0, 0, 0}), false, ""},
      {"one byte", Bytes({0x22}), false, ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A mutable copy is needed, since SetInput takes a non-const pointer and the cases are const.
    std::string input = c.stored;
    CZip zip;
    zip.SetInput(reinterpret_cast<unsigned char*>(input.data()), static_cast<std::uint32_t>(input.size()));
    ASSERT_EQ(zip.Decode(), c.decoded);
    // A failed decode must leave no output buffer and a size of 0.
    if (c.decoded) {
      ASSERT_NE(zip.Output(), nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(zip.Output()), zip.OutputSize()), c.output);
    } else {
      EXPECT_EQ(zip.Output(), nullptr);
      EXPECT_EQ(zip.OutputSize(), 0u);
    }
    // Initialize discards the decoded output, which the check below confirms.
    zip.Initialize();
    EXPECT_EQ(zip.Output(), nullptr);
  }
}

// Decode refuses both when SetInput was never called and when the input is zero bytes long.
TEST(CZip, NoInputIsRefused) {
  CZip zip;
  EXPECT_FALSE(zip.Decode());
  unsigned char byte = 0;
  zip.SetInput(&byte, 0);
  EXPECT_FALSE(zip.Decode());
}

TEST(CZip, WriterStoresTheHandWrittenBytes) {
  // The writer's member of "hi" at its level is byte for byte the one above.
  EXPECT_EQ(Writer::EncodeMember("hi"), kHiStored);
}

// Builds a multi-member archive, reads its entry table back and decodes every entry. It then does
// the same with a single-member archive made from the large buffer.
TEST(PakWriter, RoundTripsBothFormats) {
  std::string big(300000, '\0');
  // Deterministic contents that vary with position, so the 300000-byte member is not one repeated
  // byte.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 5);
  const std::vector<Writer::Member> members = {
      {"a.txt", "alpha"}, {"sub\\b.bin", big}, {"sub/c", ""}, {"画像\\ソ表.bmp", "sjis"}};
  std::string archive, error;
  ASSERT_TRUE(Writer::BuildMultiArchive(members, archive, error)) << error;
  std::vector<Writer::Entry> entries;
  // Starts true, so the check below shows ReadEntries clears it for a multi-member archive.
  bool single = true;
  ASSERT_TRUE(Writer::ReadEntries(archive, entries, single, error)) << error;
  EXPECT_FALSE(single);
  ASSERT_EQ(entries.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    std::string bytes;
    EXPECT_EQ(entries[i].name, members[i].name);
    ASSERT_TRUE(Writer::DecodeEntry(archive, entries[i], bytes, error)) << error;
    EXPECT_EQ(bytes, members[i].bytes);
  }

  // archive and entries are reused; the size check below shows ReadEntries replaces the four
  // earlier entries rather than adding to them.
  ASSERT_TRUE(Writer::BuildSingleArchive("Title.BMP", big, archive, error)) << error;
  ASSERT_TRUE(Writer::ReadEntries(archive, entries, single, error)) << error;
  EXPECT_TRUE(single);
  ASSERT_EQ(entries.size(), 1u);
  std::string bytes;
  ASSERT_TRUE(Writer::DecodeEntry(archive, entries[0], bytes, error)) << error;
  EXPECT_EQ(bytes, big);
}

// Both builders accept names of up to 259 bytes. They refuse 260 bytes, an empty name and an inner
// zero byte, at which NameKey's sum would stop.
TEST(PakWriter, RefusesNamesTheReadersCannotHold) {
  struct Case {
    const char* what;
    std::string name;
    bool multi, single;
  };
  const std::vector<Case> cases = {
      {"259 bytes", std::string(259, 'n'), true, true},
      {"260 bytes", std::string(260, 'n'), false, false},
      {"empty", "", false, false},
      {"zero byte inside", std::string("a\0b", 3), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string archive, error;
    EXPECT_EQ(Writer::BuildMultiArchive({{c.name, "x"}}, archive, error), c.multi);
    EXPECT_EQ(Writer::BuildSingleArchive(c.name, "x", archive, error), c.single);
  }
}

}  // namespace
