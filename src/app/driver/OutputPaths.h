// Files a run writes (the trace, a recording, a screenshot) must never be
// files the run needs: the store and its journal files, the log and events
// files, the script being played. An output naming one of them is refused
// before anything is written, so a slip on the command line cannot overwrite
// the player's progress or the script.
#pragma once

#include <string>
#include <vector>

#include "platform/check/Result.h"

namespace ud {

struct GuardedFile {
  std::string path;
  std::string what;  // "the store", "the script", ...
};

// The files of `dataDir` and the script at `scriptPath` ("" or "-": none).
std::vector<GuardedFile> guardedFiles(const std::string& dataDir, const std::string& scriptPath);

// Success when `output` (given as `option`) may be written; else the error,
// naming the option, the file and what it is. Files that exist compare by
// device and inode (links and other spellings of one file included); others
// by their canonical path.
Status checkOutputPath(const std::string& option, const std::string& output,
                       const std::vector<GuardedFile>& guarded);

}  // namespace ud
