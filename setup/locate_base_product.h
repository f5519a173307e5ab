// Finds the folder of the installed base product: first its record in the
// setup-information file, then the store launcher's registry entry.
#pragma once

#include <cstdint>
#include <string>

#include "setup/setup_values.h"

namespace Tsumiki::Setup {

// The launcher's key under HKEY_LOCAL_MACHINE for a processor architecture
// (when GetNativeSystemInfo exists) and the WOW64 answer; empty when the
// base product cannot be looked up there.
std::string LauncherRegistryKey(bool haveArchitecture, std::uint16_t architecture, bool wow64);

// The destination and kind from a record's folder: F\data (kind "2") when F
// holds no "\data" and that folder exists; F itself when it holds "\data"
// and exists (kind "2"); F otherwise (kind "0").
void DestinationFromRecordFolder(const std::string& folder, SetupValues& values);

// The registry road: the destination from the key's "Path" value (kind "1",
// empty without the value). Shows "レジストリのオープンに失敗" when the key
// cannot be opened. False when not located, also for a "Path" value that
// does not fit 1023 bytes or the 263 bytes of the destination.
bool DestinationFromLauncherRegistry(SetupValues& values);

// The whole lookup for the application name of `values`. The record is
// looked up in the setup-information file of `informationFolder` (the
// user's own when empty).
bool LocateBaseProduct(SetupValues& values, const std::string& informationFolder = "");

}  // namespace Tsumiki::Setup
