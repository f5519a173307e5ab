// What a distribution is made of, read from tsumiki-dist's description file
// (the format of description_parser.h). The keys:
//
//   name = "..."            AppName: the product's title (required)
//   caption = "..."         Caption: follows the title in the confirmation's caption
//   messages = ["...", ...] Message01 to Message04: the confirmation's lines
//   program = "game.exe"    GameExecute: the program file (required)
//   uninstaller = "..."     GameUninstall: the uninstaller's name (required)
//   content = "folder"      laid out as gamedata\, which installer copies (required)
//   pack_cfg = true|false   cfg\init.ini packed into cfg.pak (default false)
//   [variants]              2026, 633, 615 = "folder": the variant folders,
//                           each holding the program file
//   [pictures]
//   dialog = "file.bmp"     DialogBitmap: setup's menu and the completion dialog
//   progress = [{ file = "a.bmp", from = 0 }, ...]
//                           InstallBitmap1..50 and InstallBitmapPer1..50
//   [menu]
//   readme = "file"         readme.txt
//   questionnaire = "url"   gamedata\webアンケート.url
//   directx = "folder"      DirectX9\ (holding dxsetup.exe)
//   speech = "folder"       SpeechSDK51\ (holding setup.exe)
//   langpack = "folder"     LangPack\ (holding setup.exe)
//
// Files and folders are relative to the base folder (the description's own
// folder unless given).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/dist/description_parser.h"

namespace Tsumiki::Tools::Dist {

struct ProgressPicture {
  std::filesystem::path file;
  int from = 0;  // whole percent
};

// The texts are CP932 (checked); files and folders host paths.
struct Description {
  std::string name;
  std::string caption;
  std::vector<std::string> messages;
  std::string program;
  std::string uninstaller;
  std::filesystem::path content;
  bool packCfg = false;
  std::vector<std::pair<std::string, std::filesystem::path>> variants;  // in the order 2026, 633, 615
  std::filesystem::path dialogPicture;                                  // empty: none
  std::vector<ProgressPicture> progress;
  std::filesystem::path readme;
  std::string questionnaire;  // the URL, ASCII
  std::filesystem::path directx, speech, langpack;
};

// Reads and checks every key; false with "<field>: <reason>" in `error`.
bool ReadDescription(const Document& document, const std::filesystem::path& base, Description& description,
                     std::string& error);

}  // namespace Tsumiki::Tools::Dist
