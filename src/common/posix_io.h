#pragma once

// File descriptors owned once, and reads and writes that a signal does not
// cut short.

#include <cstddef>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace quillon {

/// Owns one file descriptor and closes it.
class FileDescriptor
{
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd)
    : descriptor(fd)
  {
  }
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return descriptor; }
  explicit operator bool() const { return descriptor >= 0; }
  /// Gives the descriptor up unclosed, to an owner that closes it itself.
  [[nodiscard]] int release();
  /// Closes the descriptor now: 0, or -1 with errno set. For a file that
  /// was written, where a failing close can mean lost data. The holder is
  /// empty afterwards either way.
  [[nodiscard]] int close_checked();

private:
  int descriptor = -1;
};

/// Opens both ends of a pipe, closed on exec; false with errno set.
bool
open_pipe(FileDescriptor& read_end, FileDescriptor& write_end);

struct ListingClose
{
  void operator()(DIR* listing) const { closedir(listing); }
};
/// Owns an open directory listing and closes it, its descriptor with it.
using Listing = std::unique_ptr<DIR, ListingClose>;

/// A listing of the directory open as `directory`, which it then owns;
/// null, with errno set and `directory` closed, when fdopendir() fails.
Listing
list_directory(FileDescriptor directory);

/// read(2), tried again when a signal interrupts it: more than 0 bytes
/// read, 0 at the end, or -1 with errno set (EAGAIN on an empty
/// non-blocking descriptor).
ssize_t
read_some(int fd, void* buffer, std::size_t size);

/// Reads everything up to the end of `fd` into `text`; false on an error.
bool
read_all(int fd, std::string& text);

/// Writes all `size` bytes, going on after interruptions and partial
/// writes; false at the first error, or when a non-blocking descriptor is
/// full.
bool
write_all(int fd, const void* data, std::size_t size);

inline bool
write_all(int fd, const std::string& text)
{
  return write_all(fd, text.data(), text.size());
}

/// Removes the files of the directory `directory` that `ours` recognises by
/// name, that are regular files of this user and that were last changed
/// over a minute ago: temporary files that a save killed midway left
/// behind. Touches nothing else, and reports nothing.
void
remove_leftovers(const std::string& directory,
                 const std::function<bool(const std::string& name)>& ours);

/// True when `name` is `base`, a dot and six letters or digits: the name
/// g_mkstemp() and g_file_set_contents() give the temporary file of `base`.
bool
temporary_name_of(const std::string& name, const std::string& base);

} // namespace quillon
