// Locating the base product: the record road with its "\data" rule and the
// launcher's registry key by architecture, "Path" value and refusals.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/auxiliary/setup_helper2.h"
#include "message_box_recorder.h"
#include "platform/dialog.h"
#include "platform/system_info.h"
#include "scoped_variable.h"
#include "setup/locate_base_product.h"
#include "temp_tree.h"

namespace {

namespace Platform = Tsumiki::Platform;
using Tsumiki::Base::Auxiliary::CSetupHelper2;
using Tsumiki::Base::Auxiliary::SetupInformationRecord;
using Tsumiki::Setup::LauncherRegistryKey;
using Tsumiki::Setup::LocateBaseProduct;
using Tsumiki::Setup::SetupValues;
using Tsumiki::Testing::MessageBoxRecorder;
using Tsumiki::Testing::ScopedVariable;
using Tsumiki::Testing::TempTree;

// The launcher key without the Wow6432Node part; each row of the architecture table expects this
// key, kWowKey or an empty string, which means no key.
const std::string kPlainKey = "SOFTWARE\\DMM GAMES\\Launcher\\Content\\gp_r4t7w2k9";
// The same key under Wow6432Node, which the table expects for a 64-bit process on a 64-bit
// architecture.
const std::string kWowKey = "SOFTWARE\\Wow6432Node\\DMM GAMES\\Launcher\\Content\\gp_r4t7w2k9";

// LauncherRegistryKey takes whether the architecture could be read, the architecture number and
// whether the process runs under WOW64, and answers the key to open, or an empty string when there
// is none.
TEST(SetupLauncherKey, ChosenByArchitectureAndWow64) {
  struct Case {
    bool haveArchitecture;
    std::uint16_t architecture;
    bool wow64;
    std::string key;
  };
  // Traced from the rows: architecture 9 with wow64 false gives kWowKey, the same architecture
  // with wow64 true gives kPlainKey, and 0 gives kPlainKey either way. Without an architecture the
  // answer is empty whatever the WOW64 flag says.
  const std::vector<Case> cases = {
      {false, 0, false, ""},          // no GetNativeSystemInfo: not located
      {false, 9, true, ""},
      {true, 0, false, kPlainKey},    // x86
      {true, 0, true, kPlainKey},
      {true, 9, false, kWowKey},      // x64, a 64-bit process
      {true, 9, true, kPlainKey},     // x64, a 32-bit process under WOW64
      {true, 6, false, kWowKey},      // IA-64
      {true, 6, true, kPlainKey},
      {true, 5, false, ""},           // ARM
      {true, 12, false, ""},          // ARM64
      {true, 0xFFFF, false, ""},      // unknown
  };
  // The streamed inputs identify a failing row, since the table has no labels.
  for (const Case& c : cases)
    EXPECT_EQ(LauncherRegistryKey(c.haveArchitecture, c.architecture, c.wow64), c.key)
        << c.haveArchitecture << " " << c.architecture << " " << c.wow64;
}

// Each test gets a temporary tree holding game.exe and a record file inside it, with
// TSUMIKI_REGISTRY pointing at a file that does not exist.
class SetupLocate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    // Records are written with this program path; the title test shows that a record whose program
    // is missing is passed over.
    ASSERT_TRUE(tree_.WriteFile("game.exe", "program"));
    // No launcher key: a test that reaches the registry road sees it missing.
    registry_.emplace("TSUMIKI_REGISTRY", "/nonexistent/tsumiki/registry.reg");
  }
  // Writes one record for the title and folder into Info(), with the tree's game.exe as its
  // program; a failed write marks the test failed and leaves the helper.
  void Record(const std::string& title, const std::string& folder) {
    CSetupHelper2 helper(Info());
    ASSERT_TRUE(helper.WriteSetupInformation({title, folder, tree_.Path("game.exe"), "", true}));
  }
  // The record file lives in the tree, so each test reads only the records it wrote.
  std::string Info() const { return tree_.Path("info"); }

  TempTree tree_;
  // Held in an optional so that a later emplace can point the variable elsewhere; emplace destroys
  // the previous ScopedVariable before it makes the new one.
  std::optional<ScopedVariable> registry_;
};

// The table shows the rule. A record folder that contains "\data", matched byte for byte and
// case-sensitively, is kept as written, with kind "2" when it exists and "0" when it does not. Any
// other folder gets "\data" appended only when that names a folder, giving kind "2"; otherwise it
// stays as written with kind "0".
TEST_F(SetupLocate, RecordFolderWithTheDataRule) {
  struct Case {
    const char* name;
    std::string recordFolder;
    std::vector<std::string> folders;  // made before the lookup
    std::vector<std::string> files;
    std::string destination;
    std::string kind;
  };
  const std::vector<Case> cases = {
      {"data below the folder", "Game", {"Game\\data"}, {}, "Game\\data", "2"},
      {"no data below it", "Game", {"Game"}, {}, "Game", "0"},
      {"data is a file, not a folder", "Game", {"Game"}, {"Game\\data"}, "Game", "0"},
      {"folder holds \\data already and exists", "Game\\data", {"Game\\data"}, {}, "Game\\data", "2"},
      {"folder holds \\data already, missing", "Game\\data", {}, {}, "Game\\data", "0"},
      {"\\data as the start of a longer name, exists", "database\\Game", {"database\\Game\\data"}, {},
       "database\\Game", "2"},
      {"\\data as the start of a longer name, missing", "database\\Game", {}, {}, "database\\Game", "0"},
      {"\\DATA is not \\data", "Game\\DATA", {"Game\\DATA"}, {}, "Game\\DATA", "0"},
      // "ソ" is 83 5C: its second byte is no backslash, so "ソdata" holds no "\\data".
      {"ソdata holds no \\data, its data folder exists", "ソdata", {"ソdata\\data"}, {}, "ソdata\\data", "2"},
      {"ソdata holds no \\data, no data folder", "ソdata", {"ソdata"}, {}, "ソdata", "0"},
      {"\\data after a double-byte name", "ソフト\\data", {"ソフト\\data"}, {}, "ソフト\\data", "2"},
  };
  // Every case gets a fresh tree, so folders and files from earlier cases cannot satisfy a later
  // lookup.
  for (const Case& c : cases) {
    TempTree tree;
    ASSERT_TRUE(tree.WriteFile("game.exe", "program"));
    for (const std::string& folder : c.folders) ASSERT_TRUE(tree.MakeFolder(folder)) << c.name;
    for (const std::string& file : c.files) ASSERT_TRUE(tree.WriteFile(file, "x")) << c.name;
    {
      // The helper is scoped to this block, so it is gone before LocateBaseProduct reads the same
      // record file.
      CSetupHelper2 helper(tree.Path("info"));
      ASSERT_TRUE(helper.WriteSetupInformation({"Base", tree.Path(c.recordFolder), tree.Path("game.exe"), "", true}));
    }
    // In every case the record road must show no message box; the recorder collects whatever would
    // have been shown.
    MessageBoxRecorder boxes;
    SetupValues values;
    values.applicationName = "Base";
    EXPECT_TRUE(LocateBaseProduct(values, tree.Path("info"))) << c.name;
    EXPECT_EQ(values.destination, tree.Path(c.destination)) << c.name;
    EXPECT_EQ(values.baseLocationKind, c.kind) << c.name;
    EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
  }
}

// A record answers only when its title equals the looked-up name exactly and its program file
// exists; otherwise the lookup falls through to the registry road.
TEST_F(SetupLocate, TitlesMatchByteForByteAndNeedAnExistingProgram) {
  ASSERT_TRUE(tree_.MakeFolder("Game"));
  Record("Base", tree_.Path("Game"));
  {
    CSetupHelper2 helper(Info());
    // "Gone" names the same folder as "Base" but a program that is never written.
    ASSERT_TRUE(helper.WriteSetupInformation({"Gone", tree_.Path("Game"), tree_.Path("gone.exe"), "", true}));
  }
  // Each title misses a record: "base" differs in case, "Base " has a trailing space, "Gone" has
  // no program, and the empty title matches nothing.
  for (const char* title : {"base", "Base ", "Gone", ""}) {
    // Without a record the registry road is taken: the lookup answers what
    // that road alone answers on this machine (on Windows the launcher may
    // be installed), never the record's folder.
    SetupValues viaRegistry;
    viaRegistry.applicationName = title;
    std::vector<Tsumiki::Testing::RecordedBox> registryBoxes;
    bool registryFound = false;
    {
      MessageBoxRecorder boxes;
      // The registry road, run alone first, gives the result, values and boxes that the full
      // lookup must reproduce.
      registryFound = Tsumiki::Setup::DestinationFromLauncherRegistry(viaRegistry);
      registryBoxes = boxes.Boxes();
    }
    MessageBoxRecorder boxes;
    SetupValues values;
    values.applicationName = title;
    // The lookup locates exactly when the registry road does, so the unmatched records contributed
    // nothing.
    EXPECT_EQ(LocateBaseProduct(values, Info()), registryFound) << title;
    EXPECT_EQ(values.destination, viaRegistry.destination) << title;
    EXPECT_EQ(values.baseLocationKind, viaRegistry.baseLocationKind) << title;
    EXPECT_NE(values.destination, tree_.Path("Game")) << title;
    // The same number of boxes, then each box's text, caption, style and owner, in order.
    ASSERT_EQ(boxes.Boxes().size(), registryBoxes.size()) << title;
    for (size_t i = 0; i < registryBoxes.size(); ++i) {
      EXPECT_EQ(boxes.Boxes()[i].text, registryBoxes[i].text) << title;
      EXPECT_EQ(boxes.Boxes()[i].caption, registryBoxes[i].caption) << title;
      EXPECT_EQ(boxes.Boxes()[i].style, registryBoxes[i].style) << title;
      EXPECT_EQ(boxes.Boxes()[i].owner, registryBoxes[i].owner) << title;
    }
    // The native registry is the test's missing file: the key's box.
    if (!Platform::kIsWin32) {
      // Off Windows the registry is the missing file set in SetUp, so the road fails with one OK
      // box that has no owner.
      EXPECT_FALSE(registryFound) << title;
      ASSERT_EQ(registryBoxes.size(), 1u) << title;
      EXPECT_EQ(registryBoxes[0].text, "レジストリのオープンに失敗");
      EXPECT_EQ(registryBoxes[0].caption, "！レジストリへアクセス！");
      EXPECT_EQ(registryBoxes[0].style, Platform::kMbOk);
      EXPECT_EQ(registryBoxes[0].owner, nullptr);
    }
  }
}

// The native port is a 64-bit process on x64: it reads the Wow6432Node key.
class PosixSetupLauncherRegistry : public SetupLocate {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the tree, game.exe and the missing-registry setting exist
    // before the skip check.
    SetupLocate::SetUp();
    if (Platform::kIsWin32) GTEST_SKIP() << "the system's registry is not a test file";
    // TSUMIKI_REGISTRY takes a host path: the tree root loses its first two bytes and its
    // backslashes become slashes, so a root of "Z:\tmp\t1" would give "/tmp/t1".
    hostRoot_ = tree_.Root().substr(2);
    for (char& c : hostRoot_)
      if (c == '\\') c = '/';
  }
  // Writes a .reg file with the editor header and a blank line before the body, then points
  // TSUMIKI_REGISTRY at it.
  void UseRegistry(const std::string& body) {
    // Each call uses a new numbered name, so each case reads its own file.
    const std::string name = "registry" + std::to_string(++files_) + ".reg";
    ASSERT_TRUE(tree_.WriteFile(name, "Windows Registry Editor Version 5.00\r\n\r\n" + body));
    registry_.emplace("TSUMIKI_REGISTRY", (hostRoot_ + "/" + name).c_str());
  }

  std::string hostRoot_;
  int files_ = 0;
};

// A found key gives kind "1", with the unescaped Path value as the destination, or an empty
// destination when the key has no Path. A value that is too long is refused without a box, and a
// missing key fails with the open-failure box.
TEST_F(PosixSetupLauncherRegistry, PathValueGivesKindOneOrIsRefused) {
  struct Case {
    const char* name;
    std::string body;
    bool located;
    std::string destination;
    bool openFailureShown;
  };
  // The section header names the key under Wow6432Node, the one the native port reads.
  const std::string section = "[HKEY_LOCAL_MACHINE\\" + kWowKey + "]\r\n";
  // In .reg text a backslash is written doubled, so this unescapes to "Z:\" plus 260 'a', 263
  // bytes; the next line gives 264.
  std::string escaped263 = "Z:\\\\" + std::string(260, 'a');
  std::string escaped264 = "Z:\\\\" + std::string(261, 'a');
  const std::vector<Case> cases = {
      {"a folder", section + "\"Path\"=\"C:\\\\Games\\\\Minamo\"\r\n", true, "C:\\Games\\Minamo", false},
      {"no Path value: empty destination", section + "\"Other\"=\"x\"\r\n", true, "", false},
      {"263 bytes fit", section + "\"Path\"=\"" + escaped263 + "\"\r\n", true, "Z:\\" + std::string(260, 'a'), false},
      {"264 bytes do not fit the destination", section + "\"Path\"=\"" + escaped264 + "\"\r\n", false, "", false},
      {"longer than the 1024-byte buffer", section + "\"Path\"=\"" + std::string(1500, 'b') + "\"\r\n", false, "",
       false},
      {"only the 32-bit view's key: the open fails",
       "[HKEY_LOCAL_MACHINE\\" + kPlainKey + "]\r\n\"Path\"=\"C:\\\\x\"\r\n", false, "", true},
      {"no key at all", "", false, "", true},
  };
  for (const Case& c : cases) {
    UseRegistry(c.body);
    MessageBoxRecorder boxes;
    SetupValues values;
    values.applicationName = "Base";
    // Set beforehand so that a refusal can be seen to leave the destination untouched.
    values.destination = "before";
    EXPECT_EQ(LocateBaseProduct(values, Info()), c.located) << c.name;
    if (c.located) {
      EXPECT_EQ(values.destination, c.destination) << c.name;
      EXPECT_EQ(values.baseLocationKind, "1") << c.name;
    } else {
      // Nothing cut into a different folder reaches the values.
      EXPECT_EQ(values.destination, "before") << c.name;
      EXPECT_EQ(values.baseLocationKind, "") << c.name;
    }
    // Only a failed open shows a box; values refused for their length show none.
    ASSERT_EQ(boxes.Boxes().size(), c.openFailureShown ? 1u : 0u) << c.name;
    if (c.openFailureShown) {
      EXPECT_EQ(boxes.Boxes()[0].text, "レジストリのオープンに失敗") << c.name;
    }
  }
}

// Even with a Path value present, a matching record still wins and gives its folder with kind "0".
TEST_F(PosixSetupLauncherRegistry, RecordComesBeforeTheRegistry) {
  UseRegistry("[HKEY_LOCAL_MACHINE\\" + kWowKey + "]\r\n\"Path\"=\"C:\\\\Launcher\"\r\n");
  ASSERT_TRUE(tree_.MakeFolder("Game"));
  Record("Base", tree_.Path("Game"));
  SetupValues values;
  values.applicationName = "Base";
  ASSERT_TRUE(LocateBaseProduct(values, Info()));
  EXPECT_EQ(values.destination, tree_.Path("Game"));
  EXPECT_EQ(values.baseLocationKind, "0");
  // The same values are reused; a title with no record takes the registry's Path and kind "1",
  // replacing the earlier destination.
  values.applicationName = "Other";
  ASSERT_TRUE(LocateBaseProduct(values, Info()));
  EXPECT_EQ(values.destination, "C:\\Launcher");
  EXPECT_EQ(values.baseLocationKind, "1");
}

// The native port reports the AMD64 architecture and no WOW64, the pair for which the fixture
// above expects the Wow6432Node key.
TEST(PosixSetupSystemInfo, NativePortIsA64BitProcessOnX64) {
  if (Platform::kIsWin32) GTEST_SKIP() << "the answer depends on the machine";
  std::uint16_t architecture = 0;
  ASSERT_TRUE(Platform::GetNativeProcessorArchitecture(architecture));
  EXPECT_EQ(architecture, Platform::kProcessorArchitectureAmd64);
  EXPECT_FALSE(Platform::IsOwnProcessWow64());
}

}  // namespace
