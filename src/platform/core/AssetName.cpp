/*
 * Tests a name rule by rule and returns at the first one broken, so the message names a single
 * fault.
 */
#include "platform/core/AssetName.h"

#include <algorithm>

namespace ud {

Status checkAssetName(std::string_view name) {
  if (name.empty()) return fail("the name is empty");
  if (name.find_first_of("/\\") != std::string_view::npos)
    return fail("a name cannot hold '/' or '\\' (it names a file in its assets folder)");
  if (name.find("..") != std::string_view::npos || name == ".")
    return fail("a name cannot be '.' or hold '..'");
  // The cast keeps UTF-8 bytes, negative where char is signed, from counting as below 0x20.
  if (std::any_of(name.begin(), name.end(),
                  [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }))
    return fail("a name cannot hold control characters");
  return {};
}

}  // namespace ud
