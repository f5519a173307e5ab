/*
 * Turns a parsed Document into a checked Description. Only the top level and the tables variants,
 * pictures and menu are accepted. Each table is read through a FieldReader, which records every
 * key asked for so that NoOthers can refuse any key it never asked for. All readers write to the
 * caller's one error string, and only the first failure is kept. Some steps go on after a failure,
 * but the result reaches the caller only when no failure was recorded.
 */
#include "tools/dist/description.h"

#include <map>

#include "tools/dist/field_checks.h"

namespace Tsumiki::Tools::Dist {

namespace {

namespace fs = std::filesystem;

// A fifth item in messages is refused.
constexpr std::size_t kMessageKeys = 4;     // Message01 to Message04
// More items than this are refused before any item is read.
constexpr std::size_t kProgressPictures = 50;  // InstallBitmap1 to 50

// Reads one table's keys, each at most once, refusing keys it does not know.
class FieldReader {
 public:
  // Both fields_ and error_ are references, so the reader must not outlive the Fields or the error
  // string. One ReadDescription call hands the same error string to every reader.
  FieldReader(const Fields& fields, std::string table, std::string& error)
      : fields_(fields), table_(std::move(table)), error_(error) {}

  // Builds the key's name for messages: the top table gives the bare key, "variants" with "633"
  // gives "variants.633", and a progress item gives "pictures.progress[2].file".
  std::string Name(const std::string& key) const { return table_.empty() ? key : table_ + "." + key; }

  // Records only the first failure and always returns false, so callers can write `return
  // Fail(...)`.
  bool Fail(const std::string& key, const std::string& reason) {
    if (error_.empty()) error_ = Name(key) + ": " + reason;
    return false;
  }

  // The value of a key, or null (an error when it is required or of
  // another kind).
  const Value* Get(const std::string& key, Value::Kind kind, bool required) {
    // Recorded before the lookup, so an absent key or one of the wrong kind still counts as known
    // to NoOthers.
    known_.push_back(key);
    for (const auto& field : fields_) {
      if (field.first != key) continue;
      // A key of the wrong kind returns null just like an absent one. The error is already
      // recorded, so callers that only test for null go on, and the failure shows up at the
      // table's NoOthers.
      if (field.second.kind != kind) {
        Fail(key, std::string("must be ") + KindName(kind));
        return nullptr;
      }
      return &field.second;
    }
    if (required) Fail(key, "is required");
    return nullptr;
  }

  // An unknown key after every known one was asked for.
  bool NoOthers() {
    // Stops at the first key that was never asked for. It also returns false when any earlier step
    // of the same call failed.
    for (const auto& field : fields_) {
      bool known = false;
      for (const std::string& key : known_) known = known || key == field.first;
      if (!known) return Fail(field.first, "is not a key of the description");
    }
    return error_.empty();
  }

 private:
  const Fields& fields_;
  std::string table_;
  std::string& error_;
  std::vector<std::string> known_;
};

// Returns true when the key is absent or of the wrong kind; in that case Get holds the error. The
// check both judges the text and writes it to `out`, and an empty reason means the text is
// accepted.
bool ReadText(FieldReader& reader, const std::string& key, bool required,
              std::string (*check)(const std::string&, std::string&), std::string& out) {
  const Value* value = reader.Get(key, Value::Kind::kString, required);
  if (!value) return true;
  const std::string reason = check(value->text, out);
  return reason.empty() || reader.Fail(key, reason);
}

bool ReadPath(FieldReader& reader, const std::string& key, bool required, const fs::path& base, fs::path& out) {
  const Value* value = reader.Get(key, Value::Kind::kString, required);
  if (!value) return true;
  if (value->text.empty()) return reader.Fail(key, "is empty");
  // The value is joined onto base; an absolute value replaces base, as std::filesystem's operator/
  // does.
  out = base / value->text;
  return true;
}

std::string UrlRefusal(const std::string& url, std::string& out) {
  if (url.empty()) return "is empty";
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F) return "holds a space, a control character or a byte outside ASCII";
  out = url;
  return std::string();
}

// Returns the first table with this name; the top-level table has the empty name.
const Fields* TableFields(const Document& document, const std::string& name) {
  for (const Table& table : document.tables)
    if (table.name == name) return &table.fields;
  return nullptr;
}

}  // namespace

bool ReadDescription(const Document& document, const fs::path& base, Description& description,
                     std::string& error) {
  error.clear();
  // Everything is read into a local copy, so the caller's description stays unchanged on failure.
  Description read;
  for (const Table& table : document.tables)
    if (!table.name.empty() && table.name != "variants" && table.name != "pictures" && table.name != "menu") {
      error = "[" + table.name + "]: is not a table of the description";
      return false;
    }

  // When there is no top-level table, an empty field list still lets the reader report the
  // required keys.
  static const Fields kNone;
  const Fields* top = TableFields(document, "");
  FieldReader reader(top ? *top : kNone, "", error);
  ReadText(reader, "name", true, TitleRefusal, read.name);
  ReadText(reader, "caption", false, InitValueRefusal, read.caption);
  if (const Value* messages = reader.Get("messages", Value::Kind::kArray, false)) {
    if (messages->items.size() > kMessageKeys) reader.Fail("messages", "holds more than 4 lines (Message01 to Message04)");
    // After the too-many failure, error is no longer empty, so this loop takes no items.
    for (std::size_t i = 0; i < messages->items.size() && error.empty(); ++i) {
      const Value& item = messages->items[i];
      const std::string key = "messages[" + std::to_string(i + 1) + "]";
      std::string text;
      if (item.kind != Value::Kind::kString) {
        reader.Fail(key, "must be a string");
        break;
      }
      const std::string reason = InitValueRefusal(item.text, text);
      if (!reason.empty()) reader.Fail(key, reason);
      read.messages.push_back(text);
    }
  }
  ReadText(reader, "program", true, ProgramNameRefusal, read.program);
  ReadText(reader, "uninstaller", true, ProgramNameRefusal, read.uninstaller);
  ReadPath(reader, "content", true, base, read.content);
  if (const Value* pack = reader.Get("pack_cfg", Value::Kind::kBoolean, false)) read.packCfg = pack->boolean;
  // Returns false on any earlier failure of the top-level keys, so no later table is read after
  // one.
  if (!reader.NoOthers()) return false;

  if (const Fields* variants = TableFields(document, "variants")) {
    FieldReader variantReader(*variants, "variants", error);
    // This fixed order gives variants its order. A kind that is absent leaves folder empty and is
    // skipped.
    for (const char* kind : {"2026", "633", "615"}) {
      fs::path folder;
      if (!ReadPath(variantReader, kind, false, base, folder)) return false;
      if (!folder.empty()) read.variants.emplace_back(kind, folder);
    }
    if (!variantReader.NoOthers()) return false;
  }

  if (const Fields* pictures = TableFields(document, "pictures")) {
    FieldReader pictureReader(*pictures, "pictures", error);
    if (!ReadPath(pictureReader, "dialog", false, base, read.dialogPicture)) return false;
    if (const Value* progress = pictureReader.Get("progress", Value::Kind::kArray, false)) {
      if (progress->items.size() > kProgressPictures)
        return pictureReader.Fail("progress", "holds more than 50 pictures (InstallBitmap1 to 50)");
      for (std::size_t i = 0; i < progress->items.size(); ++i) {
        const Value& item = progress->items[i];
        const std::string key = "progress[" + std::to_string(i + 1) + "]";
        if (item.kind != Value::Kind::kTable)
          return pictureReader.Fail(key, "must be a table { file = \"...\", from = <percent> }");
        FieldReader itemReader(item.fields, "pictures." + key, error);
        ProgressPicture picture;
        if (!ReadPath(itemReader, "file", true, base, picture.file)) return false;
        const Value* from = itemReader.Get("from", Value::Kind::kInteger, true);
        if (!from) return false;
        // The range is checked on the 64-bit value before it is narrowed to int.
        if (from->integer < 0 || from->integer > 100) return itemReader.Fail("from", "must be a percent, 0 to 100");
        picture.from = static_cast<int>(from->integer);
        if (!itemReader.NoOthers()) return false;
        read.progress.push_back(picture);
      }
    }
    if (!pictureReader.NoOthers()) return false;
  }

  if (const Fields* menu = TableFields(document, "menu")) {
    FieldReader menuReader(*menu, "menu", error);
    // The || chain stops at the first read that returns false. A key of the wrong kind is caught
    // by the NoOthers at its end.
    if (!ReadPath(menuReader, "readme", false, base, read.readme) ||
        !ReadText(menuReader, "questionnaire", false, UrlRefusal, read.questionnaire) ||
        !ReadPath(menuReader, "directx", false, base, read.directx) ||
        !ReadPath(menuReader, "speech", false, base, read.speech) ||
        !ReadPath(menuReader, "langpack", false, base, read.langpack) || !menuReader.NoOthers())
      return false;
  }
  // The caller's description is replaced only when no failure was recorded.
  if (!error.empty()) return false;
  description = std::move(read);
  return true;
}

}  // namespace Tsumiki::Tools::Dist
