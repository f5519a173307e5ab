// The native registry: the registry file's format, where the file is looked
// for, the Shell Folders defaults, and how its problems are reported.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/appframe/debug_print.h"
#include "base/file/registory.h"
#include "platform/registry.h"
#include "platform/types.h"
#include "tests/unit/scoped_variable.h"
#include "tests/unit/temp_tree.h"

namespace {

using Tsumiki::Base::File::CRegistory;
using Tsumiki::Testing::ScopedVariable;
using Tsumiki::Testing::TempTree;
namespace Platform = Tsumiki::Platform;
using Platform::RegistryRoot;

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::uint32_t kNoKey = 0xFFFFFFFF;  // the key does not open
constexpr std::uint32_t kNoValue = 0;         // the key opens, the value is missing

// A string value as handed out: CP932 with its terminating zero.
std::string Sz(const std::string& text) { return text + '\0'; }

// One expected registry query. Check opens root plus key, then reads value, and compares the
// result against type and data; data holds the exact bytes handed out.
struct Lookup {
  RegistryRoot root;
  const char* key;
  const char* value;
  std::uint32_t type;  // kNoKey, kNoValue or the value's type
  std::string data;
};

// The debug sink takes a plain function, so the captured text lives at namespace level rather than
// in the fixture. SetUp clears it for each test, and GetDesktopPathSaysWhatIsMissing also clears
// it for each of its cases.
std::vector<std::string> messages;
void Capture(const std::string& text) { messages.push_back(text); }

// Skips on Win32. Derives the host path of the scratch tree and installs Capture as the debug
// sink, which TearDown removes again so no later test writes into messages.
class PosixRegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Platform::kIsWin32) GTEST_SKIP() << "the registry file is the native registry";
    // The host root can be derived only from a Z: path, because Z: is the host root: dropping "Z:"
    // and turning backslashes into slashes turns "Z:\tmp\t1" into "/tmp/t1".
    ASSERT_EQ(tree_.Root().compare(0, 3, "Z:\\"), 0);
    hostRoot_ = tree_.Root().substr(2);
    for (char& c : hostRoot_)
      if (c == '\\') c = '/';
    messages.clear();
    Tsumiki::Base::AppFrame::SetDebugSinkForTesting(Capture);
  }
  void TearDown() override { Tsumiki::Base::AppFrame::SetDebugSinkForTesting(nullptr); }

  // Host form of a name in the tree. TSUMIKI_REGISTRY takes this form, and diagnostics quote it.
  std::string HostPath(const std::string& relative) const { return hostRoot_ + "/" + relative; }

  // Writes the registry file and points TSUMIKI_REGISTRY at it.
  void UseFile(const std::string& text) {
    ASSERT_TRUE(tree_.WriteFile("registry.reg", text));
    // Emplacing into the optional replaces any earlier ScopedVariable, so a loop can call UseFile
    // once per case.
    registry_.emplace("TSUMIKI_REGISTRY", HostPath("registry.reg").c_str());
  }

  // Handles three outcomes, chosen by lookup.type. With kNoKey, the open must fail with
  // kErrorFileNotFound, and a key that opens anyway is closed so it does not leak. With kNoValue,
  // the key must open but the query must fail. Otherwise the query fills a 256-byte buffer, size
  // comes back as the byte count, and only that many bytes are compared, so a string of "value" is
  // 6 bytes including its zero.
  void Check(const Lookup& lookup) {
    SCOPED_TRACE(std::string(lookup.key) + " : " + lookup.value);
    Platform::Handle key = Platform::OpenRegistryKey(lookup.root, lookup.key, Platform::kKeyRead);
    if (lookup.type == kNoKey) {
      EXPECT_EQ(key, nullptr);
      EXPECT_EQ(Platform::GetLastError(), Platform::kErrorFileNotFound);
      if (key) Platform::CloseRegistryKey(key);
      return;
    }
    ASSERT_NE(key, nullptr);
    std::uint32_t type = 0;
    std::string data(256, '\0');
    std::uint32_t size = static_cast<std::uint32_t>(data.size());
    // size goes in as the buffer's capacity and comes back as the length of the data written.
    bool found = Platform::QueryRegistryValue(key, lookup.value, type, &data[0], size);
    Platform::CloseRegistryKey(key);
    if (lookup.type == kNoValue) {
      EXPECT_FALSE(found);
      return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(type, lookup.type);
    EXPECT_EQ(data.substr(0, size), lookup.data);
  }

  // Diagnostics of opening a key of the file, once.
  std::vector<std::string> Diagnostics() {
    // Opening the empty key under HKEY_CURRENT_USER makes the registry file get read. The handle
    // itself is closed at once, and what the read reported is taken.
    Platform::Handle key = Platform::OpenRegistryKey(RegistryRoot::kCurrentUser, "", Platform::kKeyRead);
    if (key) Platform::CloseRegistryKey(key);
    return Platform::TakeRegistryDiagnostics();
  }

  TempTree tree_;
  std::string hostRoot_;
  std::optional<ScopedVariable> registry_;
  // Fixed HOME and XDG folders make the Shell Folders defaults predictable, so Desktop reads as
  // Z:\tmp\tsumiki-home\Desktop in every test that does not override them.
  ScopedVariable home_{"HOME", "/tmp/tsumiki-home"};
  ScopedVariable config_{"XDG_CONFIG_HOME", "/tmp/tsumiki-config"};
  ScopedVariable data_{"XDG_DATA_HOME", "/tmp/tsumiki-data"};
};

// Covers the Version 5.00 format. Strings keep their escapes, and @ names the default value. A
// dword is stored as four little-endian bytes, so 0000002a becomes 2a 00 00 00. The hex(2) UTF-16
// bytes come back as the CP932 text "%A%" with its zero. A trailing backslash continues a hex list
// onto the next line, and spaces around '=' are allowed. Key and value names match without regard
// to case.
TEST_F(PosixRegistryFile, ReadsValuesOfEveryKind) {
  UseFile(u8R"REG(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Tsumiki\Test]
"Plain"="value"
"Escaped"="C:\\Games\\\"quoted\""
@="default"
"Number"=dword:0000002a
"Upper"=DWORD:FFFFFFFF
"Japanese"="ソフト"
"Empty"=""
"Bytes"=hex:01,02,ff
"Expand"=hex(2):25,00,41,00,25,00,00,00
"Long"=hex:00,01,\
  02,03
"Spaced" = "s"
)REG");
  const std::vector<Lookup> lookups = {
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Plain", Platform::kRegSz, Sz("value")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Escaped", Platform::kRegSz, Sz("C:\\Games\\\"quoted\"")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "", Platform::kRegSz, Sz("default")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Number", Platform::kRegDword, std::string("\x2a\0\0\0", 4)},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Upper", Platform::kRegDword, "\xff\xff\xff\xff"},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Japanese", Platform::kRegSz, Sz("ソフト")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Empty", Platform::kRegSz, Sz("")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Bytes", Platform::kRegBinary, "\x01\x02\xff"},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Expand", Platform::kRegExpandSz, Sz("%A%")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Long", Platform::kRegBinary, std::string("\0\1\2\3", 4)},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Test", "Spaced", Platform::kRegSz, Sz("s")},
      {RegistryRoot::kCurrentUser, "SOFTWARE\\tsumiki\\TEST", "PLAIN", Platform::kRegSz, Sz("value")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki", "Plain", kNoValue, ""},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\Other", "Plain", kNoKey, ""},
      {RegistryRoot::kLocalMachine, "Software\\Tsumiki\\Test", "Plain", kNoKey, ""},
  };
  // An empty list means every line, including the continued hex list, parsed without complaint.
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{});
  for (const Lookup& lookup : lookups) Check(lookup);
}

// Covers the REGEDIT4 form with a UTF-8 byte order mark, CRLF line ends and ';' comment lines.
// Here the hex(2) bytes are single-byte text, so 41,42,00 reads as "AB".
TEST_F(PosixRegistryFile, ReadsTheOlderFormatWithItsLineEnds) {
  UseFile(
      "\xEF\xBB\xBF"
      "REGEDIT4\r\n\r\n; the launcher\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DMM GAMES\\Launcher]\r\n"
      "\"Path\"=\"C:\\\\dmm\"\r\n"
      "\"Ansi\"=hex(2):41,42,00\r\n");
  const std::vector<Lookup> lookups = {
      {RegistryRoot::kLocalMachine, "SOFTWARE\\DMM GAMES\\Launcher", "Path", Platform::kRegSz, Sz("C:\\dmm")},
      {RegistryRoot::kLocalMachine, "SOFTWARE\\DMM GAMES\\Launcher", "Ansi", Platform::kRegExpandSz, Sz("AB")},
      {RegistryRoot::kCurrentUser, "SOFTWARE\\DMM GAMES\\Launcher", "Path", kNoKey, ""},
  };
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{});
  for (const Lookup& lookup : lookups) Check(lookup);
}

// A later header for the same key, in any case, merges into it. There "one" overwrites "One", and
// "=-" deletes a value. A "[-...]" header removes key B together with its subkey Below.
TEST_F(PosixRegistryFile, LaterSectionsMergeAndRemove) {
  UseFile(u8R"REG(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Tsumiki\A]
"One"="1"
"Gone"="x"

[HKEY_CURRENT_USER\Software\Tsumiki\B]
"Two"="2"

[HKEY_CURRENT_USER\Software\Tsumiki\B\Below]

[hkey_current_user\software\tsumiki\a]
"one"="1b"
"Gone"=-

[-HKEY_CURRENT_USER\Software\Tsumiki\B]
"Ignored"="i"
)REG");
  const std::vector<Lookup> lookups = {
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\A", "One", Platform::kRegSz, Sz("1b")},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\A", "Gone", kNoValue, ""},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\B", "Two", kNoKey, ""},
      {RegistryRoot::kCurrentUser, "Software\\Tsumiki\\B\\Below", "", kNoKey, ""},
  };
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{});
  for (const Lookup& lookup : lookups) Check(lookup);
}

// A syntax error stops reading at that line, with one diagnostic that quotes the host path and the
// line number. Values before the fault stay, while the faulty value and everything after it are
// dropped.
TEST_F(PosixRegistryFile, SyntaxErrorStopsReadingWithTheLine) {
  // Line 5 of each file is the faulty one; "Before" is on line 4, "After" on line 6.
  const std::vector<std::pair<const char*, std::string>> faults = {
      {"unknown data", "\"Bad\"=unknown"},
      {"string not closed", "\"Bad\"=\"open"},
      {"lone backslash", "\"Bad\"=\"C:\\x\""},
      {"text after the string", "\"Bad\"=\"x\" y"},
      {"name not closed", "\"Bad=\"x\""},
      {"no equals sign", "\"Bad\" \"x\""},
      {"dword too long", "\"Bad\"=dword:123456789"},
      {"dword not hexadecimal", "\"Bad\"=dword:12g4"},
      {"dword empty", "\"Bad\"=dword:"},
      {"hex not bytes", "\"Bad\"=hex:01,zz"},
      {"hex with an empty item", "\"Bad\"=hex:01,,02"},
      {"hex type not a number", "\"Bad\"=hex(z):01"},
      {"unknown root", "[HKEY_NOWHERE\\Software]"},
      {"empty key part", "[HKEY_CURRENT_USER\\\\Software]"},
      {"section not closed", "[HKEY_CURRENT_USER\\Software"},
      {"stray text", "garbage"},
  };
  for (const auto& [what, line] : faults) {
    SCOPED_TRACE(what);
    UseFile("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"Before\"=\"b\"\n" + line +
            "\n\"After\"=\"a\"\n");
    std::vector<std::string> diagnostics = Diagnostics();
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(HostPath("registry.reg") + ", line 5: "), std::string::npos) << diagnostics[0];
    Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "Before", Platform::kRegSz, Sz("b")});
    Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "Bad", kNoValue, ""});
    Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "After", kNoValue, ""});
  }
}

// A fault before any key is set up leaves nothing from the file. Only the built-in Shell Folders
// defaults are served.
TEST_F(PosixRegistryFile, FaultsBeforeAnyKeyLeaveOnlyTheDefaults) {
  struct Case {
    const char* what;
    std::string file;
    int line;
  };
  const std::vector<Case> cases = {
      {"no header", "[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"After\"=\"a\"\n", 1},
      {"another header", "Windows Registry Editor Version 6.00\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n", 1},
      {"UTF-16", std::string("\xFF\xFE" "W\0i\0n\0", 8), 1},
      {"value before a section", "REGEDIT4\n\"After\"=\"a\"\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n", 2},
      {"hex continued past the end", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"After\"=hex:01,\\", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFile(c.file);
    std::vector<std::string> diagnostics = Diagnostics();
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find(", line " + std::to_string(c.line) + ": "), std::string::npos) << diagnostics[0];
    Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "After", c.line == 3 ? kNoValue : kNoKey, ""});
    Check({RegistryRoot::kCurrentUser, kShellFolders, "Desktop", Platform::kRegSz, Sz("Z:\\tmp\\tsumiki-home\\Desktop")});
  }
}

TEST_F(PosixRegistryFile, TextsCodePage932CannotHoldAreLeftOut) {
  UseFile(std::string(u8"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"Emoji\"=\"\U0001F600\"\n") +
          "\"Broken\"=\"\xff\xfe\"\n\"After\"=\"a\"\n");
  std::vector<std::string> diagnostics = Diagnostics();
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_NE(diagnostics[0].find(", line 3: "), std::string::npos) << diagnostics[0];
  EXPECT_NE(diagnostics[1].find(", line 4: "), std::string::npos) << diagnostics[1];
  Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "Emoji", kNoValue, ""});
  Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "Broken", kNoValue, ""});
  Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "After", Platform::kRegSz, Sz("a")});
}

// Desktop is HOME\Desktop. AppData is XDG_CONFIG_HOME, or HOME\.config when that is unset, empty
// or relative. Programs is XDG_DATA_HOME\applications, or HOME\.local\share\applications. A
// trailing slash on HOME does not double the separator, and a UTF-8 home is shown in CP932.
TEST_F(PosixRegistryFile, ShellFoldersDefaultToTheHostFolders) {
  struct Case {
    const char* what;
    const char* home;
    const char* config;  // XDG_CONFIG_HOME, null when unset
    const char* data;    // XDG_DATA_HOME
    std::string desktop, appData, programs;
  };
  const std::vector<Case> cases = {
      {"XDG folders set", "/tmp/tsumiki-home", "/tmp/tsumiki-config", "/tmp/tsumiki-data",
       "Z:\\tmp\\tsumiki-home\\Desktop", "Z:\\tmp\\tsumiki-config", "Z:\\tmp\\tsumiki-data\\applications"},
      {"XDG folders unset", "/tmp/tsumiki-home/", nullptr, nullptr, "Z:\\tmp\\tsumiki-home\\Desktop",
       "Z:\\tmp\\tsumiki-home\\.config", "Z:\\tmp\\tsumiki-home\\.local\\share\\applications"},
      {"XDG folders relative or empty", "/tmp/tsumiki-home", "relative/config", "", "Z:\\tmp\\tsumiki-home\\Desktop",
       "Z:\\tmp\\tsumiki-home\\.config", "Z:\\tmp\\tsumiki-home\\.local\\share\\applications"},
      {"a Japanese home", u8"/tmp/ホーム", nullptr, nullptr, "Z:\\tmp\\ホーム\\Desktop", "Z:\\tmp\\ホーム\\.config",
       "Z:\\tmp\\ホーム\\.local\\share\\applications"},
  };
  // A file that does not exist makes the registry hold nothing but these defaults.
  ScopedVariable noFile("TSUMIKI_REGISTRY", HostPath("missing.reg").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedVariable home("HOME", c.home), config("XDG_CONFIG_HOME", c.config), data("XDG_DATA_HOME", c.data);
    EXPECT_EQ(Diagnostics(), std::vector<std::string>{}) << "a missing file is an empty registry";
    Check({RegistryRoot::kCurrentUser, kShellFolders, "Desktop", Platform::kRegSz, Sz(c.desktop)});
    Check({RegistryRoot::kCurrentUser, kShellFolders, "AppData", Platform::kRegSz, Sz(c.appData)});
    Check({RegistryRoot::kCurrentUser, kShellFolders, "Programs", Platform::kRegSz, Sz(c.programs)});
  }
}

// Search order: a non-empty TSUMIKI_REGISTRY comes first, then
// XDG_CONFIG_HOME\tsumiki\registry.reg, then HOME\.config\tsumiki\registry.reg. Each file stores a
// different Where value, so the one read shows which file was chosen.
TEST_F(PosixRegistryFile, TheFileIsFoundWhereTheUserKeepsIt) {
  ASSERT_TRUE(tree_.WriteFile("config\\tsumiki\\registry.reg",
                              "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"Where\"=\"config\"\n"));
  ASSERT_TRUE(tree_.WriteFile("chosen.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"Where\"=\"chosen\"\n"));
  ASSERT_TRUE(tree_.MakeFolder("home\\.config\\tsumiki"));
  ASSERT_TRUE(tree_.WriteFile("home\\.config\\tsumiki\\registry.reg",
                              "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"Where\"=\"home\"\n"));
  struct Case {
    const char* what;
    std::string registry;  // TSUMIKI_REGISTRY; "-" unset
    std::string config;    // XDG_CONFIG_HOME; "-" unset
    const char* where;
  };
  const std::vector<Case> cases = {
      {"TSUMIKI_REGISTRY", HostPath("chosen.reg"), HostPath("config"), "chosen"},
      {"XDG_CONFIG_HOME", "-", HostPath("config"), "config"},
      {"an empty TSUMIKI_REGISTRY", "", HostPath("config"), "config"},
      {"HOME", "-", "-", "home"},
  };
  ScopedVariable home("HOME", HostPath("home").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "-" is turned into a null value, which ScopedVariable is given to leave the variable unset.
    ScopedVariable registry("TSUMIKI_REGISTRY", c.registry == "-" ? nullptr : c.registry.c_str());
    ScopedVariable config("XDG_CONFIG_HOME", c.config == "-" ? nullptr : c.config.c_str());
    Check({RegistryRoot::kCurrentUser, "Software\\Tsumiki", "Where", Platform::kRegSz, Sz(c.where)});
  }
}

// A folder named as the file cannot be read. That gives one diagnostic naming the path, and the
// defaults are still served.
TEST_F(PosixRegistryFile, AFileThatCannotBeReadIsReported) {
  ScopedVariable folder("TSUMIKI_REGISTRY", hostRoot_.c_str());
  std::vector<std::string> diagnostics = Diagnostics();
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find(hostRoot_), std::string::npos) << diagnostics[0];
  Check({RegistryRoot::kCurrentUser, kShellFolders, "Desktop", Platform::kRegSz, Sz("Z:\\tmp\\tsumiki-home\\Desktop")});
}

// A value in the file replaces only its own default: Desktop comes from the file while AppData
// keeps the XDG default. GetDesktopPath reads the same value.
TEST_F(PosixRegistryFile, TheFileOverridesTheDefaults) {
  UseFile("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"
          "\"Desktop\"=\"D:\\\\Desk\"\n");
  Check({RegistryRoot::kCurrentUser, kShellFolders, "Desktop", Platform::kRegSz, Sz("D:\\Desk")});
  Check({RegistryRoot::kCurrentUser, kShellFolders, "AppData", Platform::kRegSz, Sz("Z:\\tmp\\tsumiki-config")});
  EXPECT_EQ(Tsumiki::Base::File::GetDesktopPath(), "D:\\Desk");
}

// GetDesktopPath returns an empty string and emits exactly one message, and the message depends on
// whether the value or the whole key is gone. Getting one message and no others also shows that
// the short file parsed without diagnostics.
TEST_F(PosixRegistryFile, GetDesktopPathSaysWhatIsMissing) {
  struct Case {
    const char* what;
    std::string removal;
    const char* message;
  };
  const std::string key = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::vector<Case> cases = {
      {"no Desktop value", "[" + key + "]\n\"Desktop\"=-\n", "GetDesktopPath() レジストリ値取得に失敗"},
      {"no Shell Folders key", "[-" + key + "]\n", "GetDesktopPath() レジストリオープンに失敗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFile("REGEDIT4\n" + c.removal);
    messages.clear();
    EXPECT_EQ(Tsumiki::Base::File::GetDesktopPath(), "");
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
}

// CRegistory::Open forwards each diagnostic to the debug output, prefixed "CRegistory::Open() "
// and followed by path and line. rfind with position 0 checks that the message starts with that
// text. Value A, before the fault, is still readable.
TEST_F(PosixRegistryFile, TheReaderPassesProblemsToTheDebugOutput) {
  UseFile("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tsumiki]\n\"A\"=\"a\"\n\"B\"=what\n");
  CRegistory registry;
  ASSERT_TRUE(registry.Open("Software\\Tsumiki"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("CRegistory::Open() " + HostPath("registry.reg") + ", line 4: ", 0), 0u) << messages[0];
  std::string text;
  EXPECT_TRUE(registry.ReadString("A", text));
  EXPECT_EQ(text, "a");
  // Open has already taken the diagnostics, so a second take finds the list empty.
  EXPECT_EQ(Platform::TakeRegistryDiagnostics(), std::vector<std::string>{}) << "handed out once";
}

// Only read rights open a key, with or without the 32-bit and 64-bit view flags. Any right to
// write or create makes the open fail with kErrorAccessDenied.
TEST_F(PosixRegistryFile, OnlyReadingIsGranted) {
  struct Case {
    std::uint32_t access;
    bool opens;
  };
  const std::vector<Case> cases = {
      {Platform::kKeyQueryValue, true},
      {Platform::kKeyRead, true},
      {Platform::kKeyRead | Platform::kKeyWow64_32Key, true},
      {Platform::kKeyQueryValue | Platform::kKeyWow64_64Key, true},
      {0x0002, false},    // KEY_SET_VALUE
      {0x0004, false},    // KEY_CREATE_SUB_KEY
      {0xF003F, false},   // KEY_ALL_ACCESS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    Platform::Handle key = Platform::OpenRegistryKey(RegistryRoot::kCurrentUser, kShellFolders, c.access);
    EXPECT_EQ(key != nullptr, c.opens);
    if (key) {
      Platform::CloseRegistryKey(key);
    } else {
      EXPECT_EQ(Platform::GetLastError(), Platform::kErrorAccessDenied);
    }
  }
}

}  // namespace
