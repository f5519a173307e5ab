// Lays out a distribution folder from a description: the programs,
// gamedata\, the variant folders, the pictures, the menu's extras,
// cfg\init.ini (or cfg.pak) and the manifest.
#pragma once

#include <filesystem>
#include <string>

#include "tools/dist/description.h"

namespace Tsumiki::Tools::Dist {

// cfg\init.ini as the programs read it: CP932, CR LF, one "key value" a line.
std::string InitScriptText(const Description& description);

// Checks every file the distribution is to hold, then writes it into `out`
// (which must not exist, or be an empty folder) through a folder beside
// it, so a refused or failed build leaves no half distribution. `programs`
// holds setup.exe and installer.exe, or the native setup and installer.
// False with a message naming the field or file.
bool BuildDistribution(const Description& description, const std::filesystem::path& programs,
                       const std::filesystem::path& out, std::string& error);

}  // namespace Tsumiki::Tools::Dist
