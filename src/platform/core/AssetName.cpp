#include "platform/core/AssetName.h"

#include <algorithm>

namespace ud {

std::string assetNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.find_first_of("/\\") != std::string_view::npos)
    return "a name cannot hold '/' or '\\' (it names a file in its assets folder)";
  if (name.find("..") != std::string_view::npos || name == ".")
    return "a name cannot be '.' or hold '..'";
  if (std::any_of(name.begin(), name.end(),
                  [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }))
    return "a name cannot hold control characters";
  return "";
}

}  // namespace ud
