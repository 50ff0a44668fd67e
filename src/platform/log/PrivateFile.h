// Opening the game's own files in the data folder (the log, the analytics
// events, the store): never through a symbolic link, never anything but a
// regular file, and always owner-only.
//
// A link in the data folder could point the game's writes (and a chmod) at a
// file of the player's elsewhere, so it is refused instead of followed; so is
// a FIFO or a device, which would block or misbehave. A file that exists with
// looser permissions is brought to 0600 through the descriptor just opened,
// so no other file's mode can ever change.
#pragma once

#include <string>

#include "platform/check/Result.h"

namespace ud {

// Why a private file did not open: what was wrong ("it is a symbolic link",
// "it is not a regular file", or the system's reason) and the error code
// (ELOOP for a link).
struct FileRefusal {
  std::string why;
  int code = 0;
};

// Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, plus O_CREAT,
// O_APPEND, O_TRUNC as wanted; O_NOFOLLOW and O_CLOEXEC are always added)
// and gives its descriptor. A file opened for writing is made 0600; one
// opened read-only is left as it is.
Result<int, FileRefusal> openPrivateFile(const std::string& path, int flags);

// True when `path` exists and is a symbolic link (dangling or not).
bool isSymlink(const std::string& path);

}  // namespace ud
