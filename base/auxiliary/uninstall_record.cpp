#include "base/auxiliary/uninstall_record.h"

#include "base/auxiliary/path_text.h"
#include "base/file/file_win32.h"
#include "platform/file.h"

namespace Tsumiki::Base::Auxiliary {

namespace {

constexpr std::uint32_t kPiece = 1u << 20;

// The first "data" that starts on a character boundary: the second byte of
// a double-byte character is never taken for its "d".
std::size_t FindDataWord(const std::string& text) {
  static const std::string word = "data";
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, word.size(), word) == 0) return i;
    i += IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return std::string::npos;
}

void AppendLines(std::string& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
}

}  // namespace

std::string GetUninstallRecordPath(const std::string& installDirectory, const std::string& fileName) {
  std::string folder = installDirectory;
  std::size_t data = FindDataWord(folder);
  if (data != std::string::npos) folder.erase(data);
  return CollapseBackslashes(folder + "\\" + fileName);
}

std::string FormatUninstallBlock(const std::string& appName, const std::vector<std::string>& files,
                                 const std::vector<std::string>& folders) {
  std::string block = "#AppName," + appName + "\r\n";
  block += "#UninstallFile\r\n";
  AppendLines(block, files);
  block += "##\r\n";
  block += "#UninstallDirectory\r\n";
  AppendLines(block, folders);
  block += "##\r\n";
  return block;
}

bool AppendUninstallRecord(const std::string& path, const std::string& appName,
                           const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  {
    File::CFileWin32 file;
    // Kept content, position at the end: every block goes after the last.
    if (!file.Create(path, false)) return false;
    const std::string block = FormatUninstallBlock(appName, files, folders);
    for (std::size_t done = 0; done < block.size();) {
      const std::size_t left = block.size() - done;
      const std::uint32_t piece = left < kPiece ? static_cast<std::uint32_t>(left) : kPiece;
      if (!file.Write(block.data() + done, piece)) break;
      done += piece;
    }
  }
  std::uint32_t attributes = Platform::GetFileAttributes(path);
  if (attributes != Platform::kInvalidAttributes)
    Platform::SetFileAttributes(path, attributes | Platform::kAttributeHidden);
  return true;
}

}  // namespace Tsumiki::Base::Auxiliary
