/*
 * Opens files at fixed or shared paths only when they really belong to the user, and picks a
 * private path to use instead. open_private_file sorts each outcome into absent, refused with a
 * translated reason, or usable with its descriptor. private_stand_in prefers the user's runtime
 * directory and falls back to a new file in /tmp.
 */
#include "launch/checked_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib/gi18n.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::launch {

CheckedFile
open_private_file(const std::string& path, int flags, mode_t mode)
{
  CheckedFile result;
  // O_NONBLOCK: a FIFO must neither block the open nor a later read.
  FileDescriptor owner(
    open(path.c_str(),
         flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
         mode));
  if (!owner) {
    const int error = errno;
    // A missing file counts as absent only when the caller did not ask to create it; with O_CREAT
    // it is a refusal.
    if (error == ENOENT && !(flags & O_CREAT)) {
      result.check = FileCheck::absent;
    } else if (error == ELOOP) {
      // O_NOFOLLOW makes the open fail with ELOOP when the last path component is a symbolic link.
      result.reason = _("a symbolic link");
    } else if (error == ENXIO) {
      // Opening a FIFO for writing without a reader.
      result.reason = _("not a regular file");
    } else {
      result.reason = std::strerror(error);
    }
    return result;
  }

  struct stat status
  {};
  if (fstat(owner.get(), &status) != 0) {
    result.reason = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    result.reason = _("not a regular file");
  } else if (status.st_uid != getuid()) {
    result.reason = _("owned by another user");
  } else if (status.st_nlink != 1) {
    result.reason = _("a file with more than one link");
  } else {
    result.check = FileCheck::usable;
    // The descriptor moves into the result only when every check passed.
    result.fd = std::move(owner);
  }
  return result;
}

StandIn
private_stand_in(const std::string& name)
{
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  struct stat status
  {};
  // lstat rejects a runtime directory that is a symbolic link, and the 077 test requires no group
  // or other permission bits.
  if (runtime_dir && runtime_dir[0] == '/' &&
      lstat(runtime_dir, &status) == 0 && S_ISDIR(status.st_mode) &&
      status.st_uid == getuid() && (status.st_mode & 077) == 0)
    return { std::string(runtime_dir) + "/quillon-" + name, false };

  std::string pattern = "/tmp/quillon-" + name + "-XXXXXX";
  // mkstemp fills in the X's of pattern in place and creates the file; only the path is kept, and
  // temporary tells the caller to unlink it.
  const FileDescriptor made(mkstemp(pattern.data()));
  if (!made)
    return {};
  return { pattern, true };
}

} // namespace quillon::launch
