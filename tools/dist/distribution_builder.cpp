/*
 * Turns a read Description into a distribution folder in two phases: first every file to be
 * shipped is gathered as a Placement in a Layout, then the whole set is written. BuildDistribution
 * adds the programs, the content under gamedata, each variant folder, the pictures (whose init
 * lines it appends to the text from InitScriptText), the menu extras and finally the init script,
 * as cfg/init.ini or packed into cfg.pak. Only after that does CheckTargets vet every target name.
 * Layout keeps the first failure in the caller's error string, and writing goes into a staging
 * folder beside `out` that receives the manifest and is then renamed into place.
 */
#include "tools/dist/distribution_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "base/auxiliary/path_text.h"
#include "platform/text.h"
#include "setup/setup_values.h"
#include "tools/dist/field_checks.h"
#include "tools/dist/manifest_files.h"
#include "tools/pak/pak_writer.h"

namespace Tsumiki::Tools::Dist {

namespace {

namespace fs = std::filesystem;

// Pictures are laid out flat under this folder by file name alone, so two pictures with one name
// from different folders meet on one target, which AddPicture refuses.
constexpr char kPictureFolder[] = "pictures";
// Host names are UTF-8, whatever the narrow literals are.
constexpr char kQuestionnaireFile[] = u8"gamedata/webアンケート.url";

// One file of the distribution: copied from `source`, or written from `bytes`.
struct Placement {
  // Has compares it byte for byte; CheckTargets compares it case-folded in CP932.
  std::string target;  // UTF-8, "/" between names, below the distribution folder
  // Empty when the content is in `bytes`; Write chooses between copying and writing by this.
  fs::path source;
  std::string bytes;
  std::string field;   // what the description called it, for messages
};

// Turns a CP932 value back into UTF-8 for host paths and messages; text with no UTF-8 form becomes
// "?".
std::string Utf8(const std::string& cp932) { return Platform::Cp932ToUtf8(cp932).value_or("?"); }

// Only the two leading bytes "BM" are checked; a file shorter than two bytes or one that cannot be
// opened fails the read and counts as no bitmap.
bool IsBitmap(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[2] = {};
  return in.read(magic, 2) && magic[0] == 'B' && magic[1] == 'M';
}

class Layout {
 public:
  // Holds a reference to the caller's error string, so that string must outlive the Layout.
  explicit Layout(std::string& error) : error_(error) {}

  // Keeps only the first reason: once error_ is set, later failures still return false but leave
  // it alone, so the message names the earliest refused field. Returning false lets callers write
  // `return Fail(...)`.
  bool Fail(const std::string& field, const std::string& reason) {
    if (error_.empty()) error_ = field + ": " + reason;
    return false;
  }

  bool AddFile(const std::string& field, const fs::path& source, const std::string& target) {
    std::error_code code;
    // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
    // reads as not a file.
    if (!fs::is_regular_file(source, code)) return Fail(field, source.string() + " is not a file");
    placements_.push_back({target, source, {}, field});
    return true;
  }

  void AddBytes(const std::string& field, const std::string& target, std::string bytes) {
    placements_.push_back({target, {}, std::move(bytes), field});
  }

  // Every regular file below `folder` under `target`; none that is
  // something else, and at least one.
  bool AddFolder(const std::string& field, const fs::path& folder, const std::string& target) {
    std::error_code code;
    if (!fs::is_directory(folder, code)) return Fail(field, folder.string() + " is not a folder");
    std::vector<fs::path> files;
    // Iteration stops at the first error, and the check after the loop reports it.
    for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
      // Folders count only through the files inside them, so an empty subfolder does not reach the
      // distribution.
      if (it->is_directory()) continue;
      // Anything else, such as a broken link or a device, refuses the whole folder.
      if (!it->is_regular_file()) return Fail(field, it->path().string() + " is not a regular file");
      files.push_back(it->path());
    }
    if (code) return Fail(field, folder.string() + ": " + code.message());
    if (files.empty()) return Fail(field, folder.string() + " holds no file");
    // Sorting makes the placement order, and so which of two colliding targets is reported first,
    // independent of directory order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      placements_.push_back({target + "/" + fs::relative(file, folder).generic_string(), file, {}, field});
    return true;
  }

  // Every target names files Windows takes, within the path limit, and no
  // two fall on one name (Windows ignores case).
  bool CheckTargets() {
    // Keyed by the lower-cased CP932 target because Windows ignores case: "gamedata/A.txt" and
    // "gamedata/a.txt" land on one key, and the second is refused with the first one's target and
    // field.
    std::map<std::string, const Placement*> seen;
    for (const Placement& placement : placements_) {
      std::string cp932;
      // Converts the target to CP932 with backslashes and refuses any name or length Windows would
      // not take.
      const std::string reason = DistributionPathRefusal(placement.target, cp932);
      if (!reason.empty()) return Fail(placement.field, placement.target + " " + reason);
      auto inserted = seen.emplace(Base::Auxiliary::ToLowerText(cp932), &placement);
      if (!inserted.second)
        return Fail(placement.field, placement.target + " falls on the same name as " + inserted.first->second->target +
                                         " (" + inserted.first->second->field + ")");
    }
    return true;
  }

  // Runs after CheckTargets, so every target is distinct; placements are written in the order they
  // were added.
  bool Write(const fs::path& folder) {
    for (const Placement& placement : placements_) {
      const fs::path target = folder / placement.target;
      std::error_code code;
      // Parents are created on demand, and a folder that already exists is not an error.
      fs::create_directories(target.parent_path(), code);
      if (code) return Fail(placement.field, target.parent_path().string() + ": " + code.message());
      if (placement.source.empty()) {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(placement.bytes.data(), static_cast<std::streamsize>(placement.bytes.size()));
        // The state is checked after close so that a failure while flushing on close is caught as
        // well.
        out.close();
        if (!out) return Fail(placement.field, "cannot write " + target.string());
      } else if (!fs::copy_file(placement.source, target, code)) {
        return Fail(placement.field, "cannot copy " + placement.source.string() + ": " + code.message());
      }
    }
    return true;
  }

  // An exact, case-sensitive match on the target string.
  bool Has(const std::string& target) const {
    for (const Placement& placement : placements_)
      if (placement.target == target) return true;
    return false;
  }

 private:
  std::vector<Placement> placements_;
  std::string& error_;
};

// A picture laid out under pictures\, and the init value naming it.
bool AddPicture(Layout& layout, std::map<std::string, fs::path>& laidOut, const std::string& field,
                const fs::path& file, std::string& value) {
  // `laidOut` maps each picture target to its source's canonical path, so one file used for
  // several pictures is laid out once, while a different file with the same name is refused.
  std::error_code code;
  if (!fs::is_regular_file(file, code)) return layout.Fail(field, file.string() + " is not a file");
  if (!IsBitmap(file)) return layout.Fail(field, file.string() + " is not a Windows bitmap (.bmp)");
  // Only the file name is kept: art/dialog.bmp becomes pictures/dialog.bmp.
  const std::string target = std::string(kPictureFolder) + "/" + file.filename().string();
  std::string cp932;
  std::string reason = InitValueRefusal(target, cp932);
  // The name must pass as an init value and also fit setup's limit; only the first reason found is
  // reported.
  if (reason.empty() && !Setup::FitsSetupValue(cp932)) reason = "is longer than setup's 263 bytes";
  if (!reason.empty()) return layout.Fail(field, "the picture's name " + reason);
  // The init value uses Windows separators, e.g. pictures\dialog.bmp, in CP932.
  value = Base::Auxiliary::ToBackslashes(cp932);
  // weakly_canonical lets two spellings of one file, such as a/../x.bmp and x.bmp, compare equal.
  auto inserted = laidOut.emplace(target, fs::weakly_canonical(file, code));
  if (inserted.second) return layout.AddFile(field, file, target);
  // The same target from the same file needs nothing more added; `value` is already set for the
  // caller's init line.
  if (inserted.first->second != fs::weakly_canonical(file, code))
    return layout.Fail(field, "another picture is already named " + file.filename().string());
  return true;
}

// An empty folder path means the extra is not wanted. Otherwise the folder must hold the program
// that setup's menu starts, and it is laid out whole under `target`.
bool AddMenuFolder(Layout& layout, const std::string& field, const fs::path& folder, const char* target,
                   const char* program) {
  if (folder.empty()) return true;
  std::error_code code;
  if (!fs::is_regular_file(folder / program, code))
    return layout.Fail(field, folder.string() + " holds no " + program + ", which setup's menu starts");
  return layout.AddFolder(field, folder, target);
}

// An init line is the key, one space, the value and CR LF.
std::string InitLine(const std::string& key, const std::string& value) { return key + " " + value + "\r\n"; }

// The programs: the Windows build's, else the native ones.
bool AddPrograms(Layout& layout, const fs::path& programs) {
  std::error_code code;
  // Whether setup.exe is present decides the naming of both programs: with it both are taken with
  // ".exe", without it both by bare name, and a missing one fails.
  const bool windows = fs::is_regular_file(programs / "setup.exe", code);
  for (const char* name : {"setup", "installer"}) {
    const std::string file = windows ? std::string(name) + ".exe" : name;
    if (!fs::is_regular_file(programs / file, code))
      return layout.Fail("--programs", (programs / file).string() + " is not there");
    // Each program lands at the distribution's top level under its own file name.
    if (!layout.AddFile("--programs", programs / file, file)) return false;
  }
  return true;
}

}  // namespace

// The fixed keys come first; InstallExecute and DiskDirectory match where BuildDistribution lays
// out the installer and the content. Message i is written under the number i+1, so messages[0]
// becomes Message01, and an empty message is skipped without renumbering the rest.
std::string InitScriptText(const Description& description) {
  std::string text = "// tsumiki-dist\r\n";
  text += InitLine("AppName", description.name);
  text += InitLine("InstallExecute", "installer.exe");
  text += InitLine("DiskDirectory", "gamedata");
  text += InitLine("GameExecute", description.program);
  text += InitLine("GameUninstall", description.uninstaller);
  if (!description.caption.empty()) text += InitLine("Caption", description.caption);
  for (std::size_t i = 0; i < description.messages.size(); ++i)
    if (!description.messages[i].empty())
      text += InitLine(Base::Auxiliary::FormatText("Message%02d", static_cast<int>(i + 1)), description.messages[i]);
  return text;
}

bool BuildDistribution(const Description& description, const fs::path& programs, const fs::path& out,
                       std::string& error) {
  // Clearing the string first lets Layout::Fail's first-reason rule work.
  error.clear();
  Layout layout(error);
  // Picture lines are appended to this text below, so it is placed only at the end, once every
  // init line is known.
  std::string init = InitScriptText(description);
  if (!AddPrograms(layout, programs) || !layout.AddFolder("content", description.content, "gamedata")) return false;

  // description.program is held in CP932, but the host lookup below needs UTF-8.
  const std::string program = Utf8(description.program);
  // Each variant folder is laid out under its kind's name and must hold the program at its top
  // level.
  for (const auto& [kind, folder] : description.variants) {
    std::error_code code;
    if (!fs::is_regular_file(folder / program, code))
      return layout.Fail("variants." + kind, folder.string() + " holds no " + program);
    if (!layout.AddFolder("variants." + kind, folder, kind)) return false;
  }

  std::map<std::string, fs::path> pictures;
  if (!description.dialogPicture.empty()) {
    std::string value;
    if (!AddPicture(layout, pictures, "pictures.dialog", description.dialogPicture, value)) return false;
    init += InitLine("DialogBitmap", value);
  }
  // Progress pictures are numbered from 1: the third entry writes InstallBitmap3 with its value
  // and InstallBitmapPer3 with its `from` number.
  for (std::size_t i = 0; i < description.progress.size(); ++i) {
    const std::string field = "pictures.progress[" + std::to_string(i + 1) + "]";
    std::string value;
    if (!AddPicture(layout, pictures, field, description.progress[i].file, value)) return false;
    const int slot = static_cast<int>(i + 1);
    init += InitLine(Base::Auxiliary::FormatText("InstallBitmap%d", slot), value);
    init += InitLine(Base::Auxiliary::FormatText("InstallBitmapPer%d", slot),
                     std::to_string(description.progress[i].from));
  }

  if (!description.readme.empty() && !layout.AddFile("menu.readme", description.readme, "readme.txt")) return false;
  if (!description.questionnaire.empty()) {
    // The shortcut lands inside gamedata, where the content was laid out, so a content file at
    // exactly that path is refused here under menu.questionnaire; a match differing only in case
    // is left to CheckTargets.
    if (layout.Has(kQuestionnaireFile))
      return layout.Fail("menu.questionnaire", std::string("the content already holds ") + kQuestionnaireFile);
    // Written as an Internet Shortcut file with CR LF line ends.
    layout.AddBytes("menu.questionnaire", kQuestionnaireFile,
                    "[InternetShortcut]\r\nURL=" + description.questionnaire + "\r\n");
  }
  if (!AddMenuFolder(layout, "menu.directx", description.directx, "DirectX9", "dxsetup.exe") ||
      !AddMenuFolder(layout, "menu.speech", description.speech, "SpeechSDK51", "setup.exe") ||
      !AddMenuFolder(layout, "menu.langpack", description.langpack, "LangPack", "setup.exe"))
    return false;

  // The init script is placed last because the picture lines above extend it: packed alone into
  // cfg.pak, or written as the plain file cfg/init.ini.
  if (description.packCfg) {
    std::vector<Pak::Member> members{{"init.ini", init}};
    std::string archive, pakError;
    if (!Pak::BuildMultiArchive(members, archive, pakError)) return layout.Fail("pack_cfg", pakError);
    layout.AddBytes("pack_cfg", "cfg.pak", archive);
  } else {
    layout.AddBytes("cfg", "cfg/init.ini", init);
  }
  // Names and collisions are checked only now, with every placement known, and before anything is
  // written.
  if (!layout.CheckTargets()) return false;

  // Written beside the target first, moved into place whole.
  std::error_code code;
  // An existing empty folder is allowed; anything else at `out` refuses the build before the
  // staging folder is touched.
  if (fs::exists(out, code) && !(fs::is_directory(out, code) && fs::is_empty(out, code))) {
    error = out.string() + " exists and is not an empty folder";
    return false;
  }
  // The staging folder sits beside `out` so that the last step can be a rename; any leftover from
  // an earlier run is cleared first.
  const fs::path staging = out.string() + ".tsumiki-dist-partial";
  fs::remove_all(staging, code);
  // create_directories returns false when it created nothing, which after remove_all means it
  // failed.
  if (!fs::create_directories(staging, code)) {
    error = "cannot create " + staging.string() + ": " + code.message();
    return false;
  }
  // The manifest comes after every file, so it lists all of them; any failure removes the staging
  // folder.
  if (!layout.Write(staging) || !WriteManifest(staging, error)) {
    fs::remove_all(staging, code);
    return false;
  }
  // Removes the empty folder allowed at `out` so the rename can take its place; rename then resets
  // the shared error_code with its own result.
  fs::remove(out, code);
  fs::rename(staging, out, code);
  if (code) {
    error = "cannot move " + staging.string() + " to " + out.string() + ": " + code.message();
    fs::remove_all(staging, code);
    return false;
  }
  return true;
}

}  // namespace Tsumiki::Tools::Dist
