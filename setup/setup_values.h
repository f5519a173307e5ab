// The values that setup's main flow and its dialogs share for the whole run.
#pragma once

#include <cstddef>
#include <string>

#include "base/appframe/initializer_script.h"

namespace Tsumiki::Setup {

// Every value lives in a path-sized buffer of 264 bytes.
constexpr std::size_t kSetupValueLimit = 263;

struct SetupValues {
  std::string applicationName;  // AppName; the chosen edition's record name
  std::string dataFolder;       // DiskDirectory, absolute
  std::string destination;      // the base product's folder
  std::string gameProgram;      // GameExecute
  std::string uninstaller;      // GameUninstall
  std::string dialogBitmap;     // DialogBitmap
  bool optionA = false;
  bool optionB = false;
  std::string baseLocationKind;  // "", "0", "1" or "2"
};

inline bool FitsSetupValue(const std::string& text) { return text.size() <= kSetupValueLimit; }

// Fills every value from the init script at start: the name, the data
// folder (made absolute against the current folder), the programs and the
// bitmap; flags off, kind empty. False when a value does not fit 263 bytes
// (or the data folder's full path cannot be made); the values are then not
// to be used.
bool ReadSetupValues(const Base::AppFrame::CInitializerScript& script, SetupValues& values);

// The menu road's re-read after an edition was chosen: data folder,
// programs and bitmap again, both flags off; name and destination stay.
bool RereadSetupValues(const Base::AppFrame::CInitializerScript& script, SetupValues& values);

}  // namespace Tsumiki::Setup
