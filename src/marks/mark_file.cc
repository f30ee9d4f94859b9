/*
 * Reads, splits, joins and replaces the mark list files. parse_marks and format_marks undo each
 * other byte for byte, except that a last line without a line feed gains one. replace_file writes
 * the new bytes to a temporary file beside the link's target, flushes it, renames it over the
 * target, then clears leftover temporaries. save_mark_file and save_mark_files wrap it with a
 * diagnostic per failed file.
 */
#include "marks/mark_file.h"

#include "common/diagnostics.h"
#include "common/glib_string.h"
#include "common/posix_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::marks {

std::vector<Glib::ustring>
parse_marks(const std::string& bytes)
{
  std::vector<Glib::ustring> entries;
  std::string::size_type start = 0;
  // Stopping at the end means a final line feed adds no empty entry: "a\n" gives ["a"], while
  // "a\n\n" gives ["a", ""].
  while (start < bytes.size()) {
    const auto end = bytes.find('\n', start);
    if (end == std::string::npos) {
      entries.emplace_back(bytes.substr(start));
      break;
    }
    entries.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::string
format_marks(const std::vector<Glib::ustring>& entries)
{
  std::string bytes;
  for (const auto& entry : entries) {
    bytes += entry.raw();
    bytes += '\n';
  }
  return bytes;
}

bool
path_exists(const std::string& path)
{
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

Result<std::string>
read_file(const std::string& path)
{
  gchar* contents = nullptr;
  gsize length = 0;
  GError* failure = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &failure)) {
    // When glib gives no error object, the text for EIO stands as the reason.
    Failure why{ failure ? failure->message : std::strerror(EIO) };
    g_clear_error(&failure);
    return why;
  }
  const GlibString owned(contents);
  // The copy uses the reported length, so NUL bytes in the file survive; `owned` frees glib's
  // buffer afterwards.
  return std::string(contents, length);
}

namespace {

/// The file a path finally names: a symbolic link is followed, so that a
/// linked mark file (kept elsewhere by the user) is updated, not replaced
/// by a plain file.
std::string
target_of(const std::string& path)
{
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    // When realpath fails, the link's own path is returned and the link is replaced.
    if (realpath(path.c_str(), resolved))
      return resolved;
  }
  return path;
}

} // namespace

Result<>
replace_file(const std::string& path, const std::string& bytes)
{
  const std::string target = target_of(path);
  const GlibString directory(g_path_get_dirname(target.c_str()));
  if (g_mkdir_with_parents(directory.get(), 0700) != 0)
    return Failure{ std::strerror(errno) };

  // The temporary sits in the target's directory, so the rename stays on one file system.
  std::string temporary = target + ".XXXXXX";
  FileDescriptor file(
    g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0666));
  if (!file)
    return Failure{ std::strerror(errno) };
  // A replaced file keeps its permissions; a new one gets the usual mode
  // (0666 less the umask), as if created directly.
  struct stat old_info;
  mode_t mode = 0;
  if (stat(target.c_str(), &old_info) == 0) {
    mode = old_info.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set and restored at once: a mask of 022
    // gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // Only the first errno is kept; a close failure counts only when nothing failed before it.
  int failed_errno = 0;
  if (fchmod(file.get(), mode) != 0 || !write_all(file.get(), bytes) ||
      fsync(file.get()) != 0)
    failed_errno = errno;
  if (file.close_checked() != 0 && failed_errno == 0)
    failed_errno = errno;
  if (failed_errno == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
    failed_errno = errno;
  if (failed_errno == 0) {
    // What earlier saves, killed midway, left beside the file.
    const std::string base = taken_string(g_path_get_basename(target.c_str()));
    remove_leftovers(taken_string(g_path_get_dirname(target.c_str())),
                     [&base](const std::string& name) {
                       return temporary_name_of(name, base);
                     });
    return Done{};
  }
  // On any failure the temporary is removed and the target is left untouched.
  g_unlink(temporary.c_str());
  return Failure{ std::strerror(failed_errno) };
}

Result<>
save_mark_file(const MarkWrite& write)
{
  Result<> saved = replace_file(write.path, write.bytes);
  if (!saved)
    diagnostic(_("quillon: cannot save %s: %s\n"),
               write.path.c_str(),
               saved.reason().c_str());
  return saved;
}

Result<>
save_mark_files(const std::vector<MarkWrite>& writes)
{
  Result<> all_saved = Done{};
  for (const MarkWrite& write : writes)
    if (Result<> saved = save_mark_file(write); !saved)
      all_saved = std::move(saved);
  return all_saved;
}

} // namespace quillon::marks
