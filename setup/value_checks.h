// The values setup sends to installer each travel in double quotes, without
// escaping; one holding a double quote would end its token early and shift
// every later value, a control character would break the records installer
// writes. Such values are refused before installer is started.
#pragma once

#include <string>

#include "setup/setup_values.h"

namespace Tsumiki::Setup {

// The box text naming the first value that cannot travel in quotes (the
// installer path, title, folders, program and uninstaller names), or empty
// when all can.
std::string UnquotableValueRefusal(const std::string& installerPath, const SetupValues& values);

// Shows that box (no owner) when a value is refused; true when it did, and
// installer must then not be started.
bool RefuseUnquotableValues(const std::string& installerPath, const SetupValues& values);

}  // namespace Tsumiki::Setup
