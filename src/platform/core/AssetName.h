// Names of asset files (sprites, sound clips, templates, scenes, fonts), as
// scene files and scripts write them: one file name in its assets folder,
// without a folder or an extension. A name is joined to a folder to make a
// path, so one that could climb out of the assets (a '/', a '\', "..") or
// that no one could type (empty, control characters) is refused everywhere
// through this one check.
#pragma once

#include <string>
#include <string_view>

namespace ud {

// "" when `name` may name an asset file, else what is wrong with it.
std::string assetNameProblem(std::string_view name);
inline bool validAssetName(std::string_view name) {
  return assetNameProblem(name).empty();
}

}  // namespace ud
