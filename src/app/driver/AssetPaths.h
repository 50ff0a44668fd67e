// Where the game finds its assets folder. The first that holds a scene order
// (scenes/order.json) of:
//   1. $UPDRAFT_ASSETS (always taken as given: a wrong one is an error that
//      names it, not a silent fallback);
//   2. ../share/updraft beside the executable: an install under any prefix,
//      or a package unpacked anywhere;
//   3. the source tree's assets/, only for a program run from the build tree
//      it was built in (the tests, run.sh);
//   4. share/updraft under the prefix the build was configured for.
// When none does, the executable's ../share/updraft, so the error that
// follows names where an install keeps them.
#pragma once

#include <string>

namespace ud {

struct AssetSearch {
  std::string environment;   // $UPDRAFT_ASSETS, "" when unset
  std::string executable;    // the running program's path, "" when unknown
  std::string buildDir;      // the build tree the program was built in
  std::string sourceAssets;  // that build's source tree's assets/
  std::string installData;   // the configured prefix's share/updraft
};

std::string chooseAssetsDir(const AssetSearch& search);

// The search for this program: its environment, its path and its build.
AssetSearch assetSearch();

}  // namespace ud
