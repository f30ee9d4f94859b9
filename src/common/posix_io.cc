/*
 * Keeps each descriptor and directory listing in a single owner, and repeats read(2) and write(2)
 * across interruptions and short counts. A FileDescriptor passes its number on by move or
 * release(), so it is closed once, and list_directory() moves it into a Listing.
 * temporary_name_of() gives a name test of the kind that remove_leftovers() takes.
 */
#include "common/posix_io.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillon {

FileDescriptor::~FileDescriptor()
{
  // Unchecked: a written file whose loss matters is closed through
  // close_checked() before this.
  if (descriptor >= 0)
    ::close(descriptor);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
  : descriptor(std::exchange(other.descriptor, -1))
{
}

FileDescriptor&
FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
  if (this != &other) {
    // The old descriptor moves into a temporary that closes it on scope exit, after the new one is
    // in place; the self-check keeps a self-move from closing its own descriptor.
    FileDescriptor old(std::exchange(descriptor, -1));
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

int
FileDescriptor::release()
{
  return std::exchange(descriptor, -1);
}

int
FileDescriptor::close_checked()
{
  // Linux frees the descriptor even when close fails: it is never closed
  // twice.
  return ::close(release());
}

bool
open_pipe(FileDescriptor& read_end, FileDescriptor& write_end)
{
  int ends[2] = { -1, -1 };
  if (pipe2(ends, O_CLOEXEC) != 0)
    return false;
  read_end = FileDescriptor(ends[0]);
  write_end = FileDescriptor(ends[1]);
  return true;
}

Listing
list_directory(FileDescriptor directory)
{
  Listing listing(fdopendir(directory.get()));
  // The listing takes the descriptor only on success; on failure the holder still owns it and
  // closes it on return.
  if (listing)
    (void)directory.release();
  return listing;
}

ssize_t
read_some(int fd, void* buffer, std::size_t size)
{
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    // Only EINTR loops; every other error or count is returned, so EAGAIN reaches the caller.
    if (n >= 0 || errno != EINTR)
      return n;
  }
}

bool
read_all(int fd, std::string& text)
{
  char buffer[4096];
  for (;;) {
    const ssize_t n = read_some(fd, buffer, sizeof buffer);
    if (n == 0)
      return true;
    if (n < 0)
      return false;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

bool
write_all(int fd, const void* data, std::size_t size)
{
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

void
remove_leftovers(const std::string& directory,
                 const std::function<bool(const std::string& name)>& ours)
{
  const Listing listing(opendir(directory.c_str()));
  if (!listing)
    return;
  const int at = dirfd(listing.get());
  // Files changed within the last minute are kept, since a save may still be writing them.
  const time_t a_minute_ago = std::time(nullptr) - 60;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (!ours(name))
      continue;
    struct stat status;
    // Links are checked as themselves and fail the regular-file test, so they are kept.
    if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
        status.st_mtime < a_minute_ago)
      unlinkat(at, name.c_str(), 0);
  }
}

bool
temporary_name_of(const std::string& name, const std::string& base)
{
  // With base "marks", "marks.a1B2c3" matches: 5 + 7 = 12 characters, a dot at index 5, then six
  // letters or digits.
  if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) ||
      name[base.size()] != '.')
    return false;
  for (std::size_t at = base.size() + 1; at < name.size(); ++at) {
    const char c = name[at];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9')))
      return false;
  }
  return true;
}

} // namespace quillon
