// The script parser: any text is a list of commands or one error that names
// the line.
#include <string_view>

#include "FuzzTarget.h"
#include "app/driver/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = ud::parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed && parsed.error().where.rfind("script:", 0) != 0) __builtin_trap();
  return 0;
}
