// Files served from .pak archives through CFile: which archive a name is
// looked up in, reading from memory, refusals, and damaged archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/appframe/app_initializer.h"
#include "base/appframe/debug_print.h"
#include "base/appframe/initializer_script.h"
#include "base/file/file.h"
#include "base/file/pak_format.h"
#include "base/file/zip_archive_file.h"
#include "base/file/zip_single_file.h"
#include "tests/unit/child_process.h"
#include "tests/unit/temp_tree.h"
#include "tools/pak/pak_writer.h"

namespace {

namespace Format = Tsumiki::Base::File::Pak;
namespace Writer = Tsumiki::Tools::Pak;
using Tsumiki::Base::AppFrame::CInitializerScript;
using Tsumiki::Base::File::CFile;
using Tsumiki::Testing::CurrentFolder;
using Tsumiki::Testing::TempTree;

// Each value is cut to one char, so a table entry above 0x7F becomes the raw byte of that value.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The four bytes come out in the order Format::AppendU32 writes, the same order the readers
// accept, since the hand-built archive below loads.
std::string U32(std::uint32_t value) {
  std::string out;
  Format::AppendU32(out, value);
  return out;
}

// A multi-member archive written byte for byte: magic, directory size 27,
// one entry "Dir\Hi.txt" (key 0x3BA) at offset 41, stored size 14, the end
// of the directory, then the stored "hi".
const std::string kHandArchive =
    std::string("TSMKPACK4A") + U32(27) + U32(11) + "Dir\\Hi.txt" + std::string(1, '\0') + U32(41 ^ 0x3ba) +
    U32(14 ^ 0x3ba) + U32(0) +
    Bytes({0x5b, 0xc2, 0x0b, 0xc8, 0x04, 0x00, 0x01, 0x3b, 0x00, 0xd2, 0x02, 0x00, 0x00, 0x00});
// Field positions in kHandArchive: 10 bytes of magic and the 4-byte directory size put the name
// length at 14. The name runs from 18 to 27 and its terminator sits at 28, so the masked offset
// starts at 29 and the masked size at 33. The zero end marker is at 37 and the member at 41, which
// is 14 plus the directory size of 27.
constexpr size_t kEntryLength = 14;  // offset of the name length
constexpr size_t kEntryOffset = 29;  // offset of the masked member offset
constexpr size_t kEntrySize = 33;    // offset of the masked stored size
// The stored member starts here, so the archive is 41 + 14 = 55 bytes long.
constexpr size_t kMember = 41;

// EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing function and
// only work in functions returning void. When a build fails, the test goes on with whatever the
// archive holds.
std::string Multi(const std::vector<Writer::Member>& members) {
  std::string archive, error;
  EXPECT_TRUE(Writer::BuildMultiArchive(members, archive, error)) << error;
  return archive;
}

// Like Multi, but for a single-member archive, whose one member name is passed apart from its
// bytes.
std::string Single(const std::string& name, const std::string& bytes) {
  std::string archive, error;
  EXPECT_TRUE(Writer::BuildSingleArchive(name, bytes, archive, error)) << error;
  return archive;
}

// Overwrites in place, so the length stays the same as long as the patch ends inside the text.
// Every other field keeps its offset, and each damaged case differs from the good archive only in
// the patched bytes.
std::string Patch(std::string bytes, size_t at, const std::string& with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

// Debug output gathered by Capture while a PakFiles test runs; SetUp empties it and points the
// debug sink at Capture, and TearDown clears the sink again.
std::vector<std::string> messages;
void Capture(const std::string& text) { messages.push_back(text); }

class PakFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A scratch folder that could not be made leaves an empty root, and every path built from it
    // would be wrong.
    ASSERT_FALSE(tree_.Root().empty());
    messages.clear();
    Tsumiki::Base::AppFrame::SetDebugSinkForTesting(Capture);
  }
  void TearDown() override { Tsumiki::Base::AppFrame::SetDebugSinkForTesting(nullptr); }

  // The whole content of a name through CFile; `loaded` tells whether it loaded.
  std::string LoadAll(const std::string& name, bool& loaded) {
    CFile file;
    // Load reports success as 1; any other value counts as not loaded, and the content stays
    // empty.
    loaded = file.Load(name) == 1;
    if (!loaded) return "";
    std::string bytes(file.GetSize(), '\0');
    // An empty member is loaded but never read, so loaded is true and the result is "".
    if (!bytes.empty()) {
      // With element size 1 the count returned is the byte count, so a short read shows up as a
      // mismatch.
      EXPECT_EQ(file.Read(bytes.data(), 1, file.GetSize()), file.GetSize());
    }
    return bytes;
  }

  TempTree tree_;
};

// One lookup case: the files written into a fresh scratch folder, the name asked for, and whether
// it loads and with what content.
struct LookupCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // relative name, bytes
  std::string wanted;                                      // relative, as the caller writes it
  bool loads;
  std::string content;
};

TEST_F(PakFiles, NamesAreLookedUpFromTheInnermostArchiveOutwards) {
  // Together the cases set the search order. A file on disk and a matching single-member archive
  // in the name's own folder both win over folder archives, and folder archives are tried from the
  // innermost out. The first folder archive found decides, even when it lacks the member. Matching
  // ignores ASCII case and treats slash and backslash alike, but double-byte letters are not
  // folded.
  const std::vector<LookupCase> cases = {
      {"member of the folder's archive", {{"data.pak", Multi({{"bg\\title.bmp", "outer"}})}}, "data\\bg\\title.bmp", true,
       "outer"},
      {"innermost archive wins",
       {{"data\\bg.pak", Multi({{"title.bmp", "inner"}})}, {"data.pak", Multi({{"bg\\title.bmp", "outer"}})}},
       "data\\bg\\title.bmp", true, "inner"},
      {"missing in the inner archive: outer ones are not tried",
       {{"data\\bg.pak", Multi({{"other.bmp", "x"}})}, {"data.pak", Multi({{"bg\\title.bmp", "outer"}})}},
       "data\\bg\\title.bmp", false, ""},
      {"three folders up", {{"game.pak", Multi({{"data\\bg\\title.bmp", "deep"}})}}, "game\\data\\bg\\title.bmp", true,
       "deep"},
      {"letter case differs", {{"data.pak", Multi({{"BG\\Title.BMP", "case"}})}}, "data\\bG\\TITLE.bmp", true, "case"},
      {"entry written with slashes", {{"data.pak", Multi({{"bg/title.bmp", "slash"}})}}, "data\\bg\\title.bmp", true,
       "slash"},
      {"name written with slashes and a doubled separator", {{"data.pak", Multi({{"bg\\title.bmp", "s"}})}},
       "data/bg//title.bmp", true, "s"},
      {"double-byte names (second byte 5C)", {{"画像.pak", Multi({{"ソ表\\能.bmp", "sjis"}})}}, "画像\\ソ表\\能.bmp", true,
       "sjis"},
      {"a double-byte letter does not fold", {{"data.pak", Multi({{"Ａ.txt", "x"}})}}, "data\\ａ.txt", false, ""},
      {"a file on disk wins", {{"data\\bg\\title.bmp", "disk"}, {"data.pak", Multi({{"bg\\title.bmp", "outer"}})}},
       "data\\bg\\title.bmp", true, "disk"},
      {"single-member archive wins over the folder's archive",
       {{"data\\title98109112.pak", Single("title.bmp", "single")}, {"data.pak", Multi({{"title.bmp", "outer"}})}},
       "data\\title.bmp", true, "single"},
      {"single-member name compared without case", {{"data\\title98109112.pak", Single("TITLE.Bmp", "single")}},
       "data\\title.bmp", true, "single"},
      {"single-member archive of another name is not used",
       {{"data\\title98109112.pak", Single("other.bmp", "wrong")}, {"data.pak", Multi({{"title.bmp", "outer"}})}},
       "data\\title.bmp", true, "outer"},
      {"a multi-member archive under a single-member name is not used",
       {{"data\\title98109112.pak", Multi({{"title.bmp", "wrong"}})}}, "data\\title.bmp", false, ""},
      {"written byte for byte", {{"pack.pak", kHandArchive}}, "pack\\dir\\hi.TXT", true, "hi"},
      {"no archive at all", {{"elsewhere.pak", Multi({{"a", "x"}})}}, "data\\a", false, ""},
      {"the archive itself is a plain file", {{"data.pak", Multi({{"a", "x"}})}}, "data.pak", true,
       Multi({{"a", "x"}})},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    // Each case gets its own TempTree, so archives left by one case cannot answer another case's
    // lookup.
    for (const auto& [name, bytes] : c.files) ASSERT_TRUE(tree.WriteFile(name, bytes));
    bool loaded = false;
    // The name is tried first under the scratch root and then, with the current folder moved
    // there, as the bare relative name; both attempts must agree on whether it loads.
    const std::string content = LoadAll(tree.Path(c.wanted), loaded);
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(content, c.content);
    // A relative name reaches the same member.
    CurrentFolder current(tree.Root());
    CFile relative;
    // The relative load is checked only for success, not for content.
    EXPECT_EQ(relative.Load(c.wanted), c.loads ? 1 : 0);
  }
}

TEST_F(PakFiles, ReadsAreServedFromMemory) {
  // Ten bytes "0123456789", so every position and count in the steps can be checked by hand.
  ASSERT_TRUE(tree_.WriteFile("data.pak", Multi({{"ten.bin", "0123456789"}})));
  CFile file;
  ASSERT_EQ(file.Load(tree_.Path("data\\ten.bin")), 1);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetSize(), 10u);

  // All steps act on the same open file, so each starts at the position the last one left; a seek
  // of -1000 means the step just reads on from there.
  struct Step {
    const char* what;
    std::int32_t seek;  // -1000: no seek
    int origin;
    bool seeks;
    std::uint32_t size, count, read;
    std::string bytes;  // what lands in the buffer (the rest stays '#')
    std::uint32_t position;
  };
  // Origins 0, 1 and 2 count from the start, the current position and the end. In step two the
  // position is 4 with 6 bytes left, so only one 4-byte element fits; all six bytes still land in
  // the buffer and the position moves to 10, but Read returns 1. Seeking to 20 succeeds and reads
  // nothing. Seeking -21 from there gives -1, held as 0xFFFFFFFF, and 0x7FFFFFFF from the end
  // gives 10 + 0x7FFFFFFF = 0x80000009.
  const std::vector<Step> steps = {
      {"whole elements", 0, 0, true, 2, 2, 2, "0123", 4},
      {"crossing the end: whole elements that fit", -1000, 0, true, 4, 3, 1, "456789", 10},
      {"at the end", -1000, 0, true, 1, 1, 0, "", 10},
      {"from the end backwards", -3, 2, true, 1, 5, 3, "789", 10},
      {"relative seek", -6, 1, true, 3, 1, 1, "456", 7},
      {"beyond the end: nothing from outside", 20, 0, true, 1, 4, 0, "", 20},
      {"before the start wraps beyond the end", -21, 1, true, 1, 4, 0, "", 0xFFFFFFFFu},
      {"far beyond from the end", 0x7FFFFFFF, 2, true, 1, 1, 0, "", 0x80000009u},
      {"unknown origin does not move", 3, 3, false, 0, 1, 0, "", 0x80000009u},
      {"zero size", 0, 0, true, 0, 5, 0, "", 0},
      {"zero count", 0, 0, true, 5, 0, 0, "", 0},
      {"element count overflowing 32 bits", 0, 0, true, 0x10000, 0x10001, 0, "0123456789", 10},
  };
  // In the last step, 0x10000 times 0x10001 is 0x100010000, which needs 33 bits. The test expects
  // the ten available bytes copied, no whole 65536-byte element counted, and the position left at
  // the end.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.seek != -1000) {
      EXPECT_EQ(file.Seek(s.seek, s.origin), s.seeks);
    }
    // Sixteen '#' bytes is more than the file holds, so any byte written beyond what a step
    // expects shows as a changed '#'.
    std::string buffer(16, '#');
    EXPECT_EQ(file.Read(buffer.data(), s.size, s.count), s.read);
    EXPECT_EQ(buffer, s.bytes + std::string(16 - s.bytes.size(), '#'));
    EXPECT_EQ(file.Tell(), s.position);
  }
  // Rewind returns to 0 even from a position past the end, and Close leaves the file not open.
  file.Rewind();
  EXPECT_EQ(file.Tell(), 0u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(PakFiles, LargeMemberReadInPieces) {
  // 3 << 20 is 3 MiB, 3145728 bytes.
  std::string big(3u << 20, '\0');
  std::uint32_t state = 1;
  // Each byte is the top byte of a linear congruential generator seeded with 1, so the content is
  // varied yet identical on every run.
  for (char& c : big) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  // "small" comes first, so big.bin sits behind another member rather than at the first member
  // offset.
  ASSERT_TRUE(tree_.WriteFile("data.pak", Multi({{"small", "s"}, {"big.bin", big}})));
  CFile file;
  ASSERT_EQ(file.Load(tree_.Path("data\\big.bin")), 1);
  ASSERT_EQ(file.GetSize(), big.size());
  std::string read;
  // Reads of 65537 bytes do not divide the size: 47 full pieces make 3080239 bytes, the 48th
  // brings the last 65489, and the loop ends when Read returns 0 at the end.
  char piece[65537];
  while (std::uint32_t got = file.Read(piece, 1, sizeof piece)) read.append(piece, got);
  EXPECT_EQ(read, big);
}

TEST_F(PakFiles, CreateAndWriteAreRefused) {
  // One member comes from the folder's archive and one from a single-member archive, so both
  // reader kinds are checked.
  ASSERT_TRUE(tree_.WriteFile("data.pak", Multi({{"a.txt", "abc"}})));
  ASSERT_TRUE(tree_.WriteFile("data\\b98.pak", Single("b.b", "single")));
  for (const std::string name : {"data\\a.txt", "data\\b.b"}) {
    SCOPED_TRACE(name);
    messages.clear();
    CFile file;
    ASSERT_EQ(file.Load(tree_.Path(name)), 1);
    // Write writes nothing and logs exactly one message, and the file stays open for further
    // reads.
    EXPECT_EQ(file.Write("xyz", 1, 3), 0u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "CCompressFileBase::Write() 圧縮ファイル書き出しには対応していません。");
    EXPECT_TRUE(file.IsOpen());
  }
  // CFile creates plain files; the readers refuse Create themselves and close.
  Tsumiki::Base::File::CZipArchiveFile multi;
  Tsumiki::Base::File::CZipSingleFile single;
  // Both readers are driven through the IFile interface.
  Tsumiki::Base::File::IFile* readers[] = {&multi, &single};
  const std::string names[] = {tree_.Path("data\\a.txt"), tree_.Path("data\\b.b")};
  for (int i = 0; i < 2; ++i) {
    messages.clear();
    // Load must succeed first, so the refusal comes from Create on an open reader, which then
    // leaves it closed.
    ASSERT_EQ(readers[i]->Load(names[i]), 1);
    EXPECT_FALSE(readers[i]->Create(names[i], true));
    EXPECT_FALSE(readers[i]->IsOpen());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "CCompressFileBase::Create() 圧縮ファイルの作成には対応していません。");
  }
}

// Damaged and hostile archives: the load fails, nothing is read from outside
// the file, and no size taken from the file is allocated unchecked.
TEST_F(PakFiles, DamagedArchivesFailCleanly) {
  const std::string name261 = std::string(260, 'n');  // 261 with its terminator
  const std::string good = kHandArchive;
  struct Case {
    const char* what;
    std::string archive;
  };
  // Worked offsets: "one beyond the file" gives 55 - 13 = 42, and 14 + 42 = 56, one past the last
  // byte. A stored size of 15 ends at 41 + 15 = 56, and an offset of 55 leaves no byte to read.
  // Masked fields are XORed with 0x3ba as written, so only the intended value changes. The
  // 261-byte name case has a directory size of 4 + 261 + 8 + 4 = 277, which fits its entry
  // exactly, so only the name length is wrong.
  const std::vector<Case> cases = {
      {"wrong magic", Patch(good, 0, "TSMKPACK4B")},
      {"header cut short", good.substr(0, 12)},
      {"directory cut short", good.substr(0, 30)},
      {"member cut short", good.substr(0, good.size() - 1)},
      {"directory size beyond the file", Patch(good, 10, U32(0xFFFFFFF0u))},
      {"directory size one beyond the file", Patch(good, 10, U32(static_cast<std::uint32_t>(good.size() - 13)))},
      {"name length beyond 260",
       std::string("TSMKPACK4A") + U32(4 + 261 + 8 + 4) + U32(261) + name261 + '\0' + U32(0) + U32(0) + U32(0)},
      {"name length running past the directory", Patch(good, kEntryLength, U32(200))},
      {"name without its terminator", Patch(good, 28, "x")},
      {"member offset beyond the file", Patch(good, kEntryOffset, U32(0x7FFFFFF0u ^ 0x3ba))},
      {"member offset at the end of the file", Patch(good, kEntryOffset, U32(static_cast<std::uint32_t>(good.size()) ^ 0x3ba))},
      {"stored size beyond the file", Patch(good, kEntrySize, U32(15 ^ 0x3ba))},
      {"stored size near 4 GiB", Patch(good, kEntrySize, U32(0xFFFFFFFFu ^ 0x3ba))},
      {"stored size without room for a stream", Patch(good, kEntrySize, U32(4 ^ 0x3ba))},
      {"bomb: inflated size absurd for the stored size", Patch(good, kMember + 10, U32(0xC0000000u))},
      {"inflated size that wraps", Patch(good, kMember + 10, U32(0xFFFFFFFFu))},
      {"damaged stream", Patch(good, kMember + 5, Bytes({0x55}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile("pack.pak", c.archive));
    CFile file;
    // Every case is looked up by the name that loads from the good archive, so a failure comes
    // from the damage alone.
    EXPECT_EQ(file.Load(tree.Path("pack\\Dir\\Hi.txt")), 0);
    EXPECT_FALSE(file.IsOpen());
    // After a failed load the size reads 0, never a size taken from the damaged fields.
    EXPECT_EQ(file.GetSize(), 0u);
  }
  // The unpatched bytes load, so each case above fails for its own fault.
  TempTree tree;
  ASSERT_TRUE(tree.WriteFile("pack.pak", good));
  CFile file;
  EXPECT_EQ(file.Load(tree.Path("pack\\Dir\\Hi.txt")), 1);
}

TEST_F(PakFiles, DamagedSingleMemberArchivesFailCleanly) {
  const std::string good = Single("hi.txt", "hi");  // name at 14, offset at 20, size at 24
  // This format masks its offset and size with the key of the member name, so patched values are
  // XORed with NameKey("hi.txt") to land as the plain numbers the cases name.
  const std::uint32_t key = Format::NameKey("hi.txt");
  struct Case {
    const char* what;
    std::string archive;
    std::string file;
  };
  // The multi-member magic is refused here, so neither format can stand in for the other. The
  // 300-byte name length comes with 300 bytes appended, so only the limit rejects it. The cut at
  // 22 stops inside the offset field.
  const std::vector<Case> cases = {
      {"wrong magic", Patch(good, 0, "TSMKPACK4A"), "hi.txt"},
      {"header cut short", good.substr(0, 13), "hi.txt"},
      {"name length beyond 259", Patch(good, 10, U32(300)) + std::string(300, 'h'), "hi.txt"},
      {"name length near 4 GiB", Patch(good, 10, U32(0xFFFFFFF8u)), "hi.txt"},
      {"name cut short", good.substr(0, 22), "hi.txt"},
      {"member offset beyond the file", Patch(good, 20, U32(0x10000 ^ key)), "hi.txt"},
      {"stored size beyond the file", Patch(good, 24, U32(0xFFFFFF00u ^ key)), "hi.txt"},
      {"bomb", Patch(good, good.size() - 4, U32(0xC0000000u)), "hi.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    // SingleMemberArchiveName turns a member name into the archive file name the lookup looks for.
    ASSERT_TRUE(tree.WriteFile(Format::SingleMemberArchiveName(c.file), c.archive));
    CFile file;
    EXPECT_EQ(file.Load(tree.Path(c.file)), 0);
    EXPECT_FALSE(file.IsOpen());
  }
  TempTree tree;
  // This literal is the archive name the lookup uses for hi.txt, so the good bytes load while
  // every patched copy above fails.
  ASSERT_TRUE(tree.WriteFile("hi116120116.pak", good));
  CFile file;
  EXPECT_EQ(file.Load(tree.Path("hi.txt")), 1);
}

TEST_F(PakFiles, InitScriptServedFromArchives) {
  struct Case {
    const char* what;
    std::string archiveName, archive;
  };
  // CR LF line ends and a CP932 value, both read back through the archive.
  const std::string script = "AppName ソフト\r\nVersion 105\r\n";
  const std::vector<Case> cases = {
      {"folder archive cfg.pak", "cfg.pak", Multi({{"init.ini", script}})},
      {"single-member archive", "cfg\\init105110105.pak", Single("init.ini", script)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile(c.archiveName, c.archive));
    // The script object is built only after the current folder moves. Under the lookup rules
    // tested above, cfg.pak holding init.ini and the single-member archive inside cfg both serve
    // the name cfg\init.ini.
    CurrentFolder current(tree.Root());
    ASSERT_TRUE(current.Changed());
    CInitializerScript init;
    EXPECT_EQ(init.GetString("AppName"), "ソフト");
    EXPECT_EQ(init.GetInt("Version"), 105);
  }
}

// A program's initializer reads its init script out of an archive of the
// folder it starts in.
int InitializerScriptValues(const std::vector<std::string>&, std::vector<std::string>& records) {
  char entryLine[] = "";
  int instance = 0;
  // The initializer is only constructed here; its script is then read back through the static
  // GetInitScript and sent to the parent as two records.
  Tsumiki::Base::AppFrame::CAppInitializer initializer(&instance, nullptr, entryLine, 1);
  records.push_back(Tsumiki::Base::AppFrame::CAppInitializer::GetInitScript().GetString("AppName"));
  records.push_back(std::to_string(Tsumiki::Base::AppFrame::CAppInitializer::GetInitScript().GetInt("Version")));
  return 0;
}
// Registering during static initialization makes the mode known by name before any test starts a
// child with it.
[[maybe_unused]] const bool registered =
    Tsumiki::Testing::RegisterChildMode("pak-initializer-script", InitializerScriptValues);

TEST(PakInitializer, ProgramReadsItsInitScriptFromAnArchive) {
  const std::string script = "AppName ソフト\r\nVersion 105\r\n";
  struct Case {
    const char* what;
    std::string archiveName, archive;
  };
  const std::vector<Case> cases = {
      {"cfg.pak", "cfg.pak", Multi({{"init.ini", script}})},
      {"cfg\\init105110105.pak", "cfg\\init105110105.pak", Single("init.ini", script)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile(c.archiveName, c.archive));
    Tsumiki::Testing::ChildResult child;
    {
      CurrentFolder current(tree.Root());
      ASSERT_TRUE(current.Changed());
      // The child is started while the current folder is the scratch root, and the block ends that
      // change before the results are checked.
      child = Tsumiki::Testing::RunChild("pak-initializer-script", "");
    }
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.exitCode, 0u);
    // Version comes back as text, so 105 is compared as "105".
    EXPECT_EQ(child.records, (std::vector<std::string>{"ソフト", "105"}));
  }
}

}  // namespace
