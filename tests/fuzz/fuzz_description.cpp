// tsumiki-dist's description reader on arbitrary text: the parser and the
// mapping of its keys, with every check of the values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/dist/description.h"
#include "tools/dist/description_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace Tsumiki::Tools::Dist;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Document document;
  std::string error;
  if (!ParseDescription(text, document, error)) return 0;
  Description description;
  ReadDescription(document, "/nonexistent", description, error);
  return 0;
}
