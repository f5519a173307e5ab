// The init script cfg\init.ini as an ordered list of key/value entries.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tsumiki::Base::AppFrame {

class CInitializerScript {
 public:
  // Loads cfg\init.ini relative to the current folder; a missing file gives no entries.
  CInitializerScript();
  // Loads the named script instead; an empty name gives no entries.
  explicit CInitializerScript(const std::string& path);
  virtual ~CInitializerScript() = default;

  // The value of the first entry whose key matches byte for byte; empty if none.
  std::string GetString(const std::string& key) const;
  // GetString read as "%d"; 0 for an empty or non-numeric value.
  int GetInt(const std::string& key) const;

 private:
  void Load(const std::string& path);

  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace Tsumiki::Base::AppFrame
