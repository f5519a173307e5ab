/*
 * Turns a system error code into the system's message text.
 */
#include "platform/error_text.h"

#include "platform/win32/windows_api.h"

namespace Tsumiki::Platform {

std::string SystemErrorText(std::uint32_t code) {
  char* buffer = nullptr;
  // The system allocates the buffer and stores its address through the argument, hence the cast of
  // &buffer; no inserts are supplied.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  // An unknown code yields an empty string.
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  // The system's buffer is freed with LocalFree, as ALLOCATE_BUFFER requires.
  if (buffer != nullptr) LocalFree(buffer);
  return text;
}

}  // namespace Tsumiki::Platform
