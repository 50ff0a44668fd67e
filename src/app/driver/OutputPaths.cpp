/*
 * Lists the files a run depends on and refuses an output path that is one of them. guardedFiles()
 * builds the list from the data folder and the script path, and checkOutputPath() stops at the
 * first entry that sameFile() matches. Nothing is opened or created here, so the check has to come
 * before the output is opened for writing.
 */
#include "app/driver/OutputPaths.h"

#include <sys/stat.h>

#include <filesystem>

namespace ud {

namespace {

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA != hasB) return false;
  // Neither file exists yet, as with a journal the store has not created, so there is no inode to
  // compare. weakly_canonical resolves the part of the path that exists; a path it cannot resolve
  // counts as different.
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(a, ea);
  const auto cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

}  // namespace

std::vector<GuardedFile> guardedFiles(const std::string& dataDir, const std::string& scriptPath) {
  std::vector<GuardedFile> files;
  if (!dataDir.empty()) {
    const std::string store = (std::filesystem::path(dataDir) / "prefs.sqlite3").string();
    files.push_back({store, "the store"});
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      files.push_back({store + suffix, "the store's journal"});
    files.push_back({(std::filesystem::path(dataDir) / "updraft.log").string(), "the log"});
    files.push_back(
        {(std::filesystem::path(dataDir) / "analytics.jsonl").string(), "the analytics events"});
  }
  if (!scriptPath.empty() && scriptPath != "-") files.push_back({scriptPath, "the script"});
  return files;
}

Status checkOutputPath(const std::string& option, const std::string& output,
                       const std::vector<GuardedFile>& guarded) {
  if (output.empty() || output == "-") return {};
  for (const GuardedFile& g : guarded)
    if (sameFile(output, g.path))
      return fail(option + " '" + output + "' is " + g.what + " ('" + g.path +
                  "'); choose another file");
  return {};
}

}  // namespace ud
