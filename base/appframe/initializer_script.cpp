/*
 * Loads a script file as key/value pairs of two fields each, keeping file order and duplicate
 * keys; lookups scan linearly and return the first match.
 */
#include "base/appframe/initializer_script.h"

#include "base/auxiliary/path_text.h"
#include "base/file/script_reader.h"

namespace Tsumiki::Base::AppFrame {

CInitializerScript::CInitializerScript() : CInitializerScript("cfg\\init.ini") {}

CInitializerScript::CInitializerScript(const std::string& path) { Load(path); }

void CInitializerScript::Load(const std::string& path) {
  entries_.clear();
  File::CScriptReader reader;
  // A file that fails to open leaves the list empty.
  if (!reader.Open(path)) return;
  std::string fields[2];
  while (reader.ReadFields(fields, 2)) entries_.emplace_back(fields[0], fields[1]);
}

std::string CInitializerScript::GetString(const std::string& key) const {
  for (const auto& entry : entries_)
    if (entry.first == key) return entry.second;
  return std::string();
}

int CInitializerScript::GetInt(const std::string& key) const {
  std::string value = GetString(key);
  // An empty value gives 0 without any parsing.
  return value.empty() ? 0 : Auxiliary::TextToInt(value);
}

}  // namespace Tsumiki::Base::AppFrame
