// Names of asset files (sprites, sound clips, templates, scenes, fonts), as
// scene files and scripts write them: one file name in its assets folder,
// without a folder or an extension. A name is joined to a folder to make a
// path, so one that could climb out of the assets (a '/', a '\', "..") or
// that no one could type (empty, control characters) is refused everywhere
// through this one check.
#pragma once

#include <string_view>

#include "platform/check/Result.h"

namespace ud {

// Fine when `name` may name an asset file, else what is wrong with it.
Status checkAssetName(std::string_view name);
inline bool validAssetName(std::string_view name) {
  return checkAssetName(name).has_value();
}

}  // namespace ud
