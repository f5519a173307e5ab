// Information.reg: the per-user list of installed products, a 32-bit record
// count followed by fixed 1044-byte records (four 260-byte zero-terminated
// texts and a 32-bit flag, little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file/file_win32.h"

namespace Tsumiki::Base::Auxiliary {

struct SetupInformationRecord {
  std::string Title;          // product title; the record's key
  std::string Directory;      // installation folder
  std::string ExecutePath;    // program file; lookups skip a missing one
  std::string UninstallPath;  // uninstaller program
  bool Flag = false;
  // Not stored: when set, a merge writes Flag only into a new record and
  // records of equal title keep their own.
  bool KeepsExistingFlag = false;
};

constexpr std::uint32_t kSetupInformationTextSize = 260;
constexpr std::uint32_t kSetupInformationRecordSize = 4 * kSetupInformationTextSize + 4;

// "<application data>\Komugi\SetupInformation" and the file inside it.
std::string GetSetupInformationDirectory();
std::string GetSetupInformationPath();

// Creates the folder with its parents and opens (or creates) the file
// without sharing; folder and file are hidden afterwards.
bool OpenSetupInformationFile(File::CFileWin32& file, const std::string& directory, const std::string& path);

// Merges one record: every record of equal title takes the non-empty texts
// and the flag (unless KeepsExistingFlag); otherwise the record is appended. The whole file is
// rewritten. False, with nothing written, when the file is closed, the count
// cannot be read or a text does not fit its 259 bytes.
bool MergeSetupInformationRecord(File::CFileWin32& file, const SetupInformationRecord& record);

// A setup-information file larger than this is refused: it would be read
// whole (about 64,000 records).
constexpr std::uint64_t kLargestSetupInformationFile = 64u << 20;

// Every byte of the open file; false (last error set) when it cannot be read
// or is larger than the limit.
bool ReadSetupInformationBytes(File::CFileWin32& file, std::string& bytes);
// The merge above on the file's bytes in memory; the result is the file the
// merge would leave.
bool MergeSetupInformationBytes(std::string& bytes, const SetupInformationRecord& record);

// The first record of the title whose program file exists.
bool FindSetupInformationRecord(File::CFileWin32& file, const std::string& title, SetupInformationRecord& record);

}  // namespace Tsumiki::Base::Auxiliary
