/*
 * Opens a file and checks the descriptor it got, so the type test and the mode change apply to the
 * very file opened.
 */
#include "platform/log/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ud {

Result<int, FileRefusal> openPrivateFile(const std::string& path, int flags) {
  auto fail = [](int err, std::string text) { return FileRefusal{std::move(text), err}; };
  // O_NONBLOCK keeps a FIFO from blocking the open until a reader comes; it
  // is cleared again for the regular file that passes.
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    // Saved first, because lstat() may overwrite errno.
    const int err = errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return fail(ELOOP, "it is a symbolic link");
      if (!S_ISREG(st.st_mode)) return fail(err, "it is not a regular file");
    }
    return fail(err, std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // If fstat() failed, st is still zeroed and the code is EINVAL.
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return fail(err, "it is not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The mask includes the setuid, setgid and sticky bits, so those also trigger the reset to 0600.
  if ((flags & O_ACCMODE) != O_RDONLY && (st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
  return fd;
}

// A path that lstat() cannot examine gives false.
bool isSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace ud
