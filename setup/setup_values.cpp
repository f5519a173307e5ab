#include "setup/setup_values.h"

#include "base/auxiliary/path_text.h"

namespace Tsumiki::Setup {

namespace {

bool ReadPathText(const Base::AppFrame::CInitializerScript& script, const char* key, std::string& value) {
  std::string text = script.GetString(key);
  if (!FitsSetupValue(text)) return false;
  value = text;
  return true;
}

// A relative folder resolves against the current folder, which is setup's.
bool ReadDataFolder(const Base::AppFrame::CInitializerScript& script, std::string& value) {
  std::string text = script.GetString("DiskDirectory");
  if (text.empty()) {
    value.clear();
    return true;
  }
  std::string full = Base::Auxiliary::FullPath(text);
  // An empty result means the full path did not fit: refuse rather than
  // carry on with no folder.
  if (full.empty() || !FitsSetupValue(full)) return false;
  value = full;
  return true;
}

}  // namespace

bool RereadSetupValues(const Base::AppFrame::CInitializerScript& script, SetupValues& values) {
  SetupValues read = values;
  if (!ReadDataFolder(script, read.dataFolder) || !ReadPathText(script, "GameExecute", read.gameProgram) ||
      !ReadPathText(script, "GameUninstall", read.uninstaller) ||
      !ReadPathText(script, "DialogBitmap", read.dialogBitmap))
    return false;
  read.optionA = false;
  read.optionB = false;
  values = read;
  return true;
}

bool ReadSetupValues(const Base::AppFrame::CInitializerScript& script, SetupValues& values) {
  SetupValues read;
  if (!ReadPathText(script, "AppName", read.applicationName) || !RereadSetupValues(script, read)) return false;
  read.baseLocationKind.clear();
  values = read;
  return true;
}

}  // namespace Tsumiki::Setup
