// The distribution's manifest: its text read back whole or refused, the
// look-up of a copied file (ASCII case ignored, double-byte names whole),
// the installer's list check before the copy and the copy worker's check of
// the bytes it read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/auxiliary/copy_checksum.h"
#include "base/auxiliary/distribution_manifest.h"
#include "base/auxiliary/integrity_messages.h"
#include "base/auxiliary/setup_helper2.h"
#include "installer/manifest_check.h"
#include "platform/file.h"
#include "tests/unit/message_box_recorder.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::Auxiliary::CCopyChecksum;
using Tsumiki::Base::Auxiliary::CDistributionManifest;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Base::Auxiliary::LoadManifest;
using Tsumiki::Base::Auxiliary::ManifestEntry;
using Tsumiki::Base::Auxiliary::ManifestLoad;
using Tsumiki::Testing::MessageBoxRecorder;
using Tsumiki::Testing::TempTree;
namespace Texts = Tsumiki::Base::Auxiliary::IntegrityMessages;
namespace Platform = Tsumiki::Platform;

// Builds the entry a manifest would hold for a file with content `bytes` at `path`: its byte count
// and the CRC of the whole content, so each test can state its expected files by their text.
ManifestEntry Entry(const std::string& path, const std::string& bytes) {
  return {path, bytes.size(), CCopyChecksum::Of(bytes.data(), bytes.size())};
}

// "123456789" is the standard CRC-32 check string, whose CRC is 0xCBF43926; the one-shot Of and a
// CCopyChecksum fed in pieces must both give it.
TEST(CopyChecksum, IsZlibsCrc32WhateverTheBlocks) {
  const std::string text = "123456789";
  EXPECT_EQ(CCopyChecksum::Of(text.data(), text.size()), 0xCBF43926u);
  CCopyChecksum blocks;
  // The content goes in as blocks of 4, 0 and 5 bytes. The empty block must change neither the CRC
  // nor the running Size, which ends at 4 + 0 + 5 = 9.
  blocks.Add(text.data(), 4);
  blocks.Add(text.data() + 4, 0);
  blocks.Add(text.data() + 4, 5);
  EXPECT_EQ(blocks.Crc(), 0xCBF43926u);
  EXPECT_EQ(blocks.Size(), 9u);
}

// Round trip: a double-byte path, an empty file and a 70000-byte file must come back from Parse in
// the same order, with the same path, size and CRC.
TEST(DistributionManifest, FormatReadsBackWithEveryEntry) {
  const std::vector<ManifestEntry> entries = {Entry("gamedata\\ソフト\\表.dat", "abc"), Entry("setup.exe", ""),
                                              Entry("2026\\game.exe", std::string(70000, 'x'))};
  const std::string text = CDistributionManifest::Format(entries);
  // The header line is 20 bytes including its CR LF.
  EXPECT_EQ(text.compare(0, 20, "TSUMIKI-MANIFEST 1\r\n"), 0);
  // An entry line holds the CRC as 8 hex digits, then the decimal size, then the path. The empty
  // file's CRC is 0, so its line reads exactly like this.
  EXPECT_NE(text.find("00000000 0 setup.exe\r\n"), std::string::npos);
  CDistributionManifest manifest;
  std::string error;
  ASSERT_TRUE(manifest.Parse(text, error)) << error;
  ASSERT_EQ(manifest.Entries().size(), 3u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(manifest.Entries()[i].path, entries[i].path);
    EXPECT_EQ(manifest.Entries()[i].size, entries[i].size);
    EXPECT_EQ(manifest.Entries()[i].crc, entries[i].crc);
  }
}

// Every way a manifest can be cut, damaged or malformed is refused whole.
TEST(DistributionManifest, RefusesWhatIsNotOneWholeManifest) {
  const std::string good = CDistributionManifest::Format({Entry("gamedata\\a.txt", "a"), Entry("b.txt", "bb")});
  const std::string header = "TSUMIKI-MANIFEST 1\r\n";
  // sealed puts lines between a good header and a correct END line, which carries the CRC of all
  // text before it in 8 hex digits. Each case built with it therefore fails for its own fault, not
  // for a bad seal.
  auto sealed = [&header](const std::string& lines) {
    std::string text = header + lines;
    char end[32];
    std::snprintf(end, sizeof end, "END %08x\r\n", CCopyChecksum::Of(text.data(), text.size()));
    return text + end;
  };
  // The last byte of the first entry's path.
  std::string flipped = good;
  // The search starts after the header, so it finds the CR LF that ends the first entry line.
  // Flipping the low bit keeps the length and the line's shape, so only the END checksum can catch
  // the change.
  flipped[good.find("\r\n", header.size()) - 1] ^= 0x01;
  // Each case pairs a text with a word the error must contain, so a refusal for some other reason
  // still fails the test.
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty"},
      {"no header", sealed("").substr(header.size()), "header"},
      {"cut before END", good.substr(0, good.rfind("END")), "no END"},
      {"cut inside END", good.substr(0, good.size() - 3), "CR LF"},
      {"LF line ends", sealed("").replace(18, 2, "\n"), "header"},
      {"byte flipped", flipped, "checksum"},
      {"text after END", good + "c.txt\r\n", "after the END"},
      {"entry without size", sealed("0000000a a.txt\r\n"), "not an entry"},
      {"size not decimal", sealed("0000000a 1x a.txt\r\n"), "not an entry"},
      {"size too large", sealed("0000000a 99999999999999999999 a.txt\r\n"), "not an entry"},
      {"short checksum", sealed("00000a 1 a.txt\r\n"), "not an entry"},
      {"parent name", sealed("0000000a 1 gamedata\\..\\a.txt\r\n"), "path"},
      {"empty name", sealed("0000000a 1 gamedata\\\\a.txt\r\n"), "path"},
      {"rooted", sealed("0000000a 1 \\a.txt\r\n"), "path"},
      {"drive", sealed("0000000a 1 C:a.txt\r\n"), "path"},
      {"control character", sealed("0000000a 1 a\tb.txt\r\n"), "path"},
      {"cut double-byte character", sealed("0000000a 1 a\x83\r\n"), "path"},
      {"twice ignoring case", sealed("0000000a 1 A.TXT\r\n0000000a 1 a.txt\r\n"), "twice"},
  };
  // A refused Parse must also leave Entries empty: nothing of a partly read manifest survives.
  for (const Case& c : cases) {
    CDistributionManifest manifest;
    std::string error;
    EXPECT_FALSE(manifest.Parse(c.text, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(manifest.Entries().empty()) << c.name;
  }
}

// Find takes a full path, strips the root given to SetRoot and looks the rest up among the
// entries. ASCII letters may differ in case, doubled separators count as one, and the root must be
// followed by a separator.
TEST(DistributionManifest, FindsFilesBelowItsRootIgnoringAsciiCaseOnly) {
  CDistributionManifest manifest;
  std::string error;
  ASSERT_TRUE(manifest.Parse(CDistributionManifest::Format({Entry("gamedata\\ソフト\\Map.dat", "m")}), error));
  // "ソ" ends in 0x5C: the root's last byte is no separator.
  manifest.SetRoot("Z:\\配布\\ソ");
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"Z:\\配布\\ソ\\gamedata\\ソフト\\Map.dat", true},
      {"z:\\配布\\ソ\\GAMEDATA\\ソフト\\map.DAT", true},
      {"Z:\\配布\\ソ\\\\gamedata\\\\ソフト\\Map.dat", true},
      {"Z:\\配布\\ソgamedata\\ソフト\\Map.dat", false},
      {"Z:\\配布\\ソ\\gamedata\\ソフト\\Map.dat2", false},
      {"Z:\\other\\gamedata\\ソフト\\Map.dat", false},
      {"Z:\\配布\\ソ", false},
  };
  // Find yields a pointer to the matching entry, or nullptr when there is none.
  for (const Case& c : cases) EXPECT_EQ(manifest.Find(c.path) != nullptr, c.found) << c.path;
}

class ManifestFiles : public ::testing::Test {
 protected:
  // An empty Root means the temporary tree could not be made, so the test stops here.
  void SetUp() override { ASSERT_FALSE(tree_.Root().empty()); }
  TempTree tree_;
};

TEST_F(ManifestFiles, LoadTellsAbsentFromUnreadableFromDamaged) {
  CDistributionManifest manifest;
  // The fresh tree has no manifest.txt.
  EXPECT_EQ(LoadManifest(tree_.Root(), manifest), ManifestLoad::kAbsent);
  // A folder named manifest.txt exists but cannot be read as a file, so the result is unreadable
  // rather than absent.
  ASSERT_TRUE(tree_.MakeFolder("folder\\manifest.txt"));
  EXPECT_EQ(LoadManifest(tree_.Path("folder"), manifest), ManifestLoad::kUnreadable);
  // A header alone has no END line, so the file is read but refused as damaged.
  ASSERT_TRUE(tree_.WriteFile("manifest.txt", "TSUMIKI-MANIFEST 1\r\n"));
  EXPECT_EQ(LoadManifest(tree_.Root(), manifest), ManifestLoad::kDamaged);
  // A good manifest loads, and LoadManifest takes the folder it was read from as the root. Find
  // then resolves paths below that folder.
  ASSERT_TRUE(tree_.WriteFile("manifest.txt", CDistributionManifest::Format({Entry("a.txt", "a")})));
  EXPECT_EQ(LoadManifest(tree_.Root(), manifest), ManifestLoad::kLoaded);
  EXPECT_EQ(manifest.Root(), tree_.Root());
  ASSERT_NE(manifest.Find(tree_.Path("a.txt")), nullptr);
}

// The installer's check before the copy: every file to copy listed, every
// listed file below the source (and the variant program) to be copied.
TEST(ManifestListCheck, NamesTheFirstUnlistedThenTheFirstMissingFile) {
  // ListRefusal returns "" when the list is acceptable. Otherwise it returns the message, a
  // newline and the offending path.
  CDistributionManifest manifest;
  std::string error;
  ASSERT_TRUE(manifest.Parse(CDistributionManifest::Format({Entry("gamedata\\a.txt", "a"), Entry("gamedata\\s\\b.txt", "b"),
                                                            Entry("2026\\game.exe", "g"), Entry("setup.exe", "s")}),
                             error));
  // Entry paths are relative to Z:\dist. The source is its gamedata folder, and the variant
  // program lies outside that folder.
  manifest.SetRoot("Z:\\dist");
  const std::string source = "Z:\\dist\\gamedata";
  const std::string variant = "Z:\\dist\\2026\\game.exe";
  // setup.exe is listed but is neither below the source nor the variant, so "as published" is
  // accepted without it.
  const std::vector<std::string> all = {"Z:\\dist\\gamedata\\a.txt", "Z:\\dist\\gamedata\\s\\b.txt", variant};
  struct Case {
    const char* name;
    std::vector<std::string> sources;
    std::string variant;
    std::string refusal;
  } cases[] = {
      {"as published", all, variant, ""},
      {"case differs", {"Z:\\DIST\\GameData\\A.txt", "Z:\\dist\\gamedata\\S\\b.txt", variant}, variant, ""},
      {"extra file", {"Z:\\dist\\gamedata\\a.txt", "Z:\\dist\\gamedata\\x.txt", "Z:\\dist\\gamedata\\s\\b.txt", variant},
       variant, std::string(Texts::kUnlistedFile) + "\nZ:\\dist\\gamedata\\x.txt"},
      {"outside the folder", {"Z:\\elsewhere\\a.txt"}, "", std::string(Texts::kUnlistedFile) + "\nZ:\\elsewhere\\a.txt"},
      {"missing file", {"Z:\\dist\\gamedata\\a.txt", variant}, variant,
       std::string(Texts::kMissingFile) + "\nZ:\\dist\\gamedata\\s\\b.txt"},
      {"missing variant program", {"Z:\\dist\\gamedata\\a.txt", "Z:\\dist\\gamedata\\s\\b.txt"}, variant,
       std::string(Texts::kMissingFile) + "\n" + variant},
      {"variant not listed, not there", {"Z:\\dist\\gamedata\\a.txt", "Z:\\dist\\gamedata\\s\\b.txt"},
       "Z:\\dist\\633\\game.exe", ""},
  };
  // An unlisted file is reported before any missing one. A variant that is neither listed nor
  // among the sources is not required.
  for (const Case& c : cases)
    EXPECT_EQ(Tsumiki::Installer::ListRefusal(manifest, c.sources, source, c.variant), c.refusal) << c.name;
}

// The copy worker checks the bytes it read: a file that differs from its
// entry, in size or in content, or that has no entry, ends the copy with a
// box naming it; the rollback leaves the destination as it was.
class VerifiedCopy : public ::testing::Test {
 protected:
  // The three source files total 40000 + 50000 + 4 = 90004 bytes. The destination already holds a
  // middle.dat of the user's own, so a rollback can be checked against it.
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.WriteFile("dist\\gamedata\\first.dat", std::string(40000, 'f')));
    ASSERT_TRUE(tree_.WriteFile("dist\\gamedata\\middle.dat", std::string(50000, 'm')));
    ASSERT_TRUE(tree_.WriteFile("dist\\gamedata\\last.dat", "last"));
    ASSERT_TRUE(tree_.WriteFile("dst\\middle.dat", "the user's own"));
  }

  // Copies the three files against a manifest of `entries`; the boxes shown.
  std::vector<Tsumiki::Testing::RecordedBox> Copy(const std::vector<ManifestEntry>& entries, bool& aborted) {
    // boxes collects the message boxes shown during this copy; Copy returns them.
    MessageBoxRecorder boxes;
    CDistributionManifest manifest;
    std::string error;
    // The entries are formatted and parsed back, so the helper gets the manifest as it would be
    // loaded from disk.
    EXPECT_TRUE(manifest.Parse(CDistributionManifest::Format(entries), error)) << error;
    // With the root at dist, the "gamedata\..." entries resolve to the files in the source folder.
    manifest.SetRoot(tree_.Path("dist"));
    CSetupHelper2 helper(tree_.Path("info"));
    helper.SetManifest(&manifest);
    helper.SetSourceDirectory(tree_.Path("dist\\gamedata"));
    helper.SetInstallDirectory(tree_.Path("dst"));
    // middle.dat lies between the other two files, so the rollback is checked with a copied file
    // on each side of the one that fails.
    for (const char* file : {"first.dat", "middle.dat", "last.dat"}) helper.AddFile(file);
    // 90004 is the sum of the three file sizes written in SetUp.
    helper.SetTotalSize(90004);
    // The copy runs in the background. This loop polls every millisecond until the copy finishes
    // or aborts, and gives up after 60 seconds so a hung copy fails the test instead of blocking
    // it.
    EXPECT_TRUE(helper.Start());
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!helper.IsFinished() && !helper.IsAborted() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // An aborted copy is undone with Cancel and a finished one is made final with Commit; either
    // call must succeed.
    aborted = helper.IsAborted();
    if (aborted)
      EXPECT_TRUE(helper.Cancel());
    else
      EXPECT_TRUE(helper.Commit());
    return boxes.Boxes();
  }

  TempTree tree_;
};

TEST_F(VerifiedCopy, CopiesWhatTheManifestListsAndRefusesEveryDifference) {
  // The expected entries are built from the same bytes SetUp wrote.
  const ManifestEntry first = Entry("gamedata\\first.dat", std::string(40000, 'f'));
  const ManifestEntry middle = Entry("gamedata\\middle.dat", std::string(50000, 'm'));
  const ManifestEntry last = Entry("gamedata\\last.dat", "last");
  // Changing one byte keeps the size at 50000 but gives a CRC the real file cannot match.
  std::string flippedBytes(50000, 'm');
  flippedBytes[33000] = 'M';
  const ManifestEntry flipped = {middle.path, middle.size, CCopyChecksum::Of(flippedBytes.data(), 50000)};
  // The CRC is right but the size is one byte more, so only the size comparison can refuse this
  // entry.
  const ManifestEntry longer = {middle.path, middle.size + 1, middle.crc};
  const std::string middleSource = tree_.Path("dist\\gamedata\\middle.dat");
  struct Case {
    const char* name;
    std::vector<ManifestEntry> entries;
    const char* text;  // null: the copy completes
  } cases[] = {
      {"as listed", {first, middle, last}, nullptr},
      {"one byte differs", {first, flipped, last}, Texts::kDamagedFile},
      {"size differs", {first, longer, last}, Texts::kDamagedFile},
      {"not listed", {first, last}, Texts::kUnlistedFile},
  };
  for (const Case& c : cases) {
    bool aborted = false;
    const auto boxes = Copy(c.entries, aborted);
    // A completed copy shows no box and leaves the source's bytes in dst\middle.dat. The
    // destination is then put back for the next case: the user's file is restored, and the copied
    // first and last files are removed.
    if (!c.text) {
      EXPECT_FALSE(aborted) << c.name;
      EXPECT_TRUE(boxes.empty()) << c.name;
      EXPECT_EQ(Tsumiki::Testing::ReadFileBytes(tree_.Path("dst\\middle.dat")), std::string(50000, 'm'));
      ASSERT_TRUE(tree_.WriteFile("dst\\middle.dat", "the user's own"));
      for (const char* file : {"dst\\first.dat", "dst\\last.dat"}) ASSERT_TRUE(tree_.Remove(file));
      continue;
    }
    // A failed copy shows exactly one error box. Its text is the message, a newline and the source
    // path of middle.dat.
    EXPECT_TRUE(aborted) << c.name;
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, c.text + std::string("\n") + middleSource) << c.name;
    EXPECT_EQ(boxes[0].caption, "エラー") << c.name;
    EXPECT_EQ(boxes[0].style, Platform::kMbIconError) << c.name;
    // Rolled back: the user's file as it was, nothing of the copy left.
    EXPECT_EQ(Tsumiki::Testing::ReadFileBytes(tree_.Path("dst\\middle.dat")), "the user's own") << c.name;
    // A missing path yields kInvalidAttributes, so neither copied neighbour may remain after the
    // rollback.
    EXPECT_EQ(Platform::GetFileAttributes(tree_.Path("dst\\first.dat")), Platform::kInvalidAttributes) << c.name;
    EXPECT_EQ(Platform::GetFileAttributes(tree_.Path("dst\\last.dat")), Platform::kInvalidAttributes) << c.name;
  }
}

}  // namespace
