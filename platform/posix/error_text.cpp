/*
 * Looks up the system message text for a Win32 error code in a fixed table and returns it as a
 * std::string. Codes absent from the table give an empty string, so a caller must treat empty as
 * having no text.
 */
#include "platform/error_text.h"

#include <cstddef>

#include "platform/types.h"

namespace Tsumiki::Platform {

namespace {

// Pairs one Win32 code with its message. The table is searched in order, so the first entry with a
// given code wins.
struct ErrorText {
  std::uint32_t code;
  const char* text;
};

// What a Japanese Windows (ANSI code page 932) says for the codes that cross
// the seam; each text ends in CR LF as FormatMessageA returns it.
constexpr ErrorText kTexts[] = {
    {kErrorSuccess, "この操作を正しく終了しました。\r\n"},
    {kErrorInvalidFunction, "ファンクションが間違っています。\r\n"},
    {kErrorFileNotFound, "指定されたファイルが見つかりません。\r\n"},
    {kErrorPathNotFound, "指定されたパスが見つかりません。\r\n"},
    {kErrorTooManyOpenFiles, "システムはファイルを開くことができません。\r\n"},
    {kErrorAccessDenied, "アクセスが拒否されました。\r\n"},
    {kErrorInvalidHandle, "ハンドルが無効です。\r\n"},
    {kErrorNotEnoughMemory, "このコマンドを実行するのに十分な記憶域がありません。\r\n"},
    {kErrorInvalidData, "データが無効です。\r\n"},
    {kErrorWriteProtect, "メディアは書き込み禁止になっています。\r\n"},
    {kErrorNotReady, "デバイスの準備ができていません。\r\n"},
    {kErrorSharingViolation, "プロセスはファイルにアクセスできません。別のプロセスが使用中です。\r\n"},
    {kErrorLockViolation, "プロセスはファイルにアクセスできません。別のプロセスがファイルの一部をロックしています。\r\n"},
    {kErrorHandleEof, "ファイルの終わりに到達しました。\r\n"},
    {kErrorHandleDiskFull, "ディスクがいっぱいです。\r\n"},
    {kErrorNotSupported, "要求はサポートされていません。\r\n"},
    {kErrorFileExists, "ファイルが存在します。\r\n"},
    {kErrorInvalidParameter, "パラメーターが間違っています。\r\n"},
    {kErrorDiskFull, "ディスクに十分な空き領域がありません。\r\n"},
    {kErrorInvalidName, "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。\r\n"},
    {kErrorDirNotEmpty, "ディレクトリが空ではありません。\r\n"},
    {kErrorAlreadyExists, "既に存在するファイルを作成することはできません。\r\n"},
    {kErrorFilenameExcedRange, "ファイル名または拡張子が長すぎます。\r\n"},
    {kErrorDirectory, "ディレクトリ名が無効です。\r\n"},
};

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
  // A linear scan over the 24 entries. For example, kErrorAccessDenied returns its text with the
  // trailing CR LF kept.
  for (const ErrorText& entry : kTexts)
    if (entry.code == code) return entry.text;
  // Codes missing from the table give an empty string. These include kErrorTimeout and
  // kErrorBrokenPipe, which Win32ErrorFromErrno can produce.
  return std::string();
}

}  // namespace Tsumiki::Platform
