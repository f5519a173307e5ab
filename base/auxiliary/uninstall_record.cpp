/*
 * Records what an uninstaller must remove. FormatUninstallBlock builds a block of CR LF lines: an
 * #AppName line, then #UninstallFile and #UninstallDirectory sections, each closed by ##.
 * AppendUninstallRecord appends that block to the file, after EndsLine has checked the file's last
 * two bytes and prefixed the block with CR LF when the file does not already end in one.
 * GetUninstallRecordPath derives where the file lives from the install folder.
 */
#include "base/auxiliary/uninstall_record.h"

#include "base/auxiliary/hidden_attribute.h"
#include "base/auxiliary/path_text.h"
#include "base/file/durable_write.h"
#include "platform/file.h"

namespace Tsumiki::Base::Auxiliary {

namespace {


// When the file's last line lacks its CR LF, the block starts with one.
bool EndsLine(Platform::Handle file, std::string& block) {
  // An empty file needs no separator, so the block is left as it is.
  std::uint64_t size = 0;
  if (!Platform::GetFileSize(file, size)) return false;
  if (size == 0) return true;
  // A one-byte file reads just that byte, and with tail 1 the test below always prefixes CR LF:
  // for example, a file holding only "x".
  const std::uint64_t tail = size < 2 ? size : 2;
  char last[2] = {};
  std::uint32_t got = 0;
  if (!Platform::SetFilePointer(file, -static_cast<std::int64_t>(tail), Platform::kFileEnd, nullptr) ||
      !Platform::ReadFile(file, last, static_cast<std::uint32_t>(tail), got))
    return false;
  // A short read is reported as end of file rather than taken as a line end.
  if (got != tail) {
    Platform::SetLastError(Platform::kErrorHandleEof);
    return false;
  }
  if (!(tail == 2 && last[0] == '\r' && last[1] == '\n')) block.insert(0, "\r\n");
  return true;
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
  std::size_t data = FindText(folder, "data");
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
  // A missing file (invalid attributes) passes and is created by kOpenAlways; an existing folder
  // or reparse point is refused before any open.
  const std::uint32_t before = Platform::GetFileAttributes(path);
  if (before != Platform::kInvalidAttributes &&
      (before & (Platform::kAttributeDirectory | Platform::kAttributeReparsePoint))) {
    Platform::SetLastError(Platform::kErrorAccessDenied);
    return false;
  }
  // Shared as a stream opened for appending would be: other readers and
  // writers keep their access.
  Platform::Handle file =
      Platform::CreateFile(path, Platform::kGenericRead | Platform::kGenericWrite,
                           Platform::kShareRead | Platform::kShareWrite, Platform::kOpenAlways, 0);
  if (!file) return false;
  std::string block = FormatUninstallBlock(appName, files, folders);
  // The explicit seek puts the write at the end whatever position EndsLine left. The separator was
  // already prefixed to the block, so both go out in the same write.
  bool ok = EndsLine(file, block) && Platform::SetFilePointer(file, 0, Platform::kFileEnd, nullptr);
  ok = ok && File::WriteAllDurably(file, block);
  // The error is taken before CloseFile, which can change it, and restored only on failure.
  const std::uint32_t error = Platform::GetLastError();
  Platform::CloseFile(file);
  if (!ok) {
    Platform::SetLastError(error);
    return false;
  }
  // The result is that of hiding the file, so a block written whole can still give false.
  return AddHiddenAttribute(path);
}

}  // namespace Tsumiki::Base::Auxiliary
