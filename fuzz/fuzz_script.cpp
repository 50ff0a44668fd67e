// The script parser: any text is a list of commands or one ScriptError that
// names the line.
#include <string_view>

#include "FuzzTarget.h"
#include "app/driver/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ud::parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const ud::ScriptError&) {
  }
  return 0;
}
