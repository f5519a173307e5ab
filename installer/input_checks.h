// The checks the installer makes on its input before anything is touched:
// the values setup sent and the tree below the source folder. A refusal is
// the text of a box that says what is wrong and with which value or file.
#pragma once

#include <string>

#include "base/file/enum_filename.h"
#include "installer/command_line.h"

namespace Tsumiki::Installer {

// One file name that stays in its folder: not empty; no separator ("\",
// "/"), none of the characters Windows refuses in names (: * ? " < > |), no
// control character; not ending in a space or a dot (so neither "." nor
// ".."); no device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any
// extension); every double-byte character whole.
bool IsSingleFileName(const std::string& name);

// A path below the source folder whose names Windows can hold: the
// characters IsSingleFileName refuses, except "\", which separates them.
bool HasUsableNames(const std::string& relativePath);

// The refusal of the values: a title or folder holding a double quote or a
// control character, a program or uninstaller name that is no single file
// name. Empty when they can be used; empty values are HasMissingValue's
// matter and pass here.
std::string ArgumentRefusal(const InstallerArguments& arguments);

// The refusal of the source: a folder that cannot be listed (the source
// itself, also when its full path could not be made, or one below it), the
// first entry the listing refused, a file whose names Windows cannot hold,
// or whose source or destination path passes the path limit. Empty when
// every file can be copied.
std::string SourceRefusal(const InstallerArguments& arguments, const std::string& sourceFolder,
                          const Base::File::CEnumFilename& listing);

// Shows the box of a refusal (caption "エラー", error icon, no owner) when
// `refusal` is not empty; true when it did.
bool RefuseWithBox(const std::string& refusal);

}  // namespace Tsumiki::Installer
