/*
 * Finds, reads and writes the catalogue cache files. Every read goes through read_private_file,
 * which checks the path with lstat before opening and checks again with fstat afterwards, so only
 * a regular file of this user within cache_size_limit is read; read_cache passes the bytes to
 * parse_cache and turns the verdict into records, a stale result or one diagnostic. CacheWriter
 * builds a new cache in a uniquely named temporary file: add encodes records into a buffer that is
 * flushed into the file and the running SHA-256, and commit appends the count and digest, syncs,
 * and renames over the cache. After the first failure, add and flush do nothing and commit returns
 * false; the destructor deletes an uncommitted temporary file.
 */
#include "catalogue/cache_file.h"

#include "common/diagnostics.h"
#include "common/posix_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <glib/gi18n.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::catalogue {

std::string
cache_directory()
{
  // Used only when absolute; a relative or empty value falls through to HOME.
  const char* cache_home = std::getenv("XDG_CACHE_HOME");
  if (cache_home && cache_home[0] == '/')
    return std::string(cache_home) + "/quillon";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/')
    home = g_get_home_dir();
  // An empty result means no cache: read_cache, read_sources, write_sources and CacheWriter all
  // stop on it.
  if (!home || home[0] != '/')
    return std::string();
  return std::string(home) + "/.cache/quillon";
}

namespace {

void
ignored(const std::string& path, const char* reason)
{
  diagnostic(
    _("quillon: ignoring the catalogue cache %s: %s\n"), path.c_str(), reason);
}

/// Reads at most `limit` + 1 bytes: enough to tell that a file grew beyond
/// the limit since it was looked at.
bool
read_bounded(int fd, std::string& bytes, std::size_t expected)
{
  // One byte past the expected size, so a file that did not grow ends on a zero read: with 1000
  // expected the buffer is 1001 bytes, and the data fills 1000 of them.
  bytes.resize(std::min(expected, cache_size_limit) + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = read_some(fd, &bytes[filled], bytes.size() - filled);
    if (got < 0)
      return false;
    if (got == 0)
      break;
    filled += std::size_t(got);
    // A full buffer means the file grew. The buffer doubles, capped at limit + 1, so the caller
    // sees an oversized result: 1001 filled becomes 2002.
    if (filled == bytes.size() && filled <= cache_size_limit)
      bytes.resize(std::min(bytes.size() * 2, cache_size_limit + 1));
  }
  bytes.resize(filled);
  return true;
}

} // namespace

bool
cache_present(const std::string& directory)
{
  struct stat status;
  // lstat, so a symbolic link or any other kind of entry counts as present too.
  return !directory.empty() &&
         lstat((directory + "/" + cache_file_name).c_str(), &status) == 0;
}

namespace {

/// The bytes of a file of this user's cache, or nothing (with one
/// diagnostic line, but for a missing file) when it is not a regular file
/// of this user within the size limit. Never blocks: a FIFO in its place
/// is never opened. `blocked` tells that a directory stands there.
std::optional<std::string>
read_private_file(const std::string& path, bool& blocked)
{
  blocked = false;
  // Looked at before it is opened: a device or FIFO is never opened.
  struct stat before;
  if (lstat(path.c_str(), &before) != 0) {
    // A missing file or parent is the normal first start and is not reported.
    if (errno != ENOENT && errno != ENOTDIR)
      ignored(path, g_strerror(errno));
    return std::nullopt;
  }
  if (S_ISLNK(before.st_mode)) {
    ignored(path, _("it is a symbolic link"));
    return std::nullopt;
  }
  if (!S_ISREG(before.st_mode)) {
    // Only a directory blocks a new cache; any other entry can still be replaced by rename.
    blocked = S_ISDIR(before.st_mode);
    ignored(path, _("it is not a regular file"));
    return std::nullopt;
  }
  // O_NOFOLLOW refuses a link swapped in after the lstat, and O_NONBLOCK keeps the open from
  // waiting on a FIFO swapped in.
  const FileDescriptor fd(
    open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened;
  if (!fd || fstat(fd.get(), &opened) != 0) {
    ignored(path, g_strerror(errno));
    return std::nullopt;
  }
  // Checked again on what was opened, which may have been replaced since.
  if (!S_ISREG(opened.st_mode)) {
    ignored(path, _("it is not a regular file"));
    return std::nullopt;
  }
  if (opened.st_uid != geteuid()) {
    ignored(path, _("it belongs to another user"));
    return std::nullopt;
  }
  // Checked before reading; read_bounded catches growth that happens after this fstat.
  if (std::size_t(opened.st_size) > cache_size_limit) {
    ignored(path, _("it is too large"));
    return std::nullopt;
  }
  std::string bytes;
  if (!read_bounded(fd.get(), bytes, std::size_t(opened.st_size))) {
    ignored(path, g_strerror(errno));
    return std::nullopt;
  }
  if (bytes.size() > cache_size_limit) {
    ignored(path, _("it is too large"));
    return std::nullopt;
  }
  return bytes;
}

} // namespace

std::optional<std::vector<PluginRecord>>
read_cache(const std::string& directory,
           const Digest& key,
           bool& blocked,
           std::optional<StaleCache>* stale)
{
  blocked = false;
  if (directory.empty())
    return std::nullopt;
  const std::string path = directory + "/" + cache_file_name;
  const auto bytes = read_private_file(path, blocked);
  if (!bytes)
    return std::nullopt;
  ParsedCache parsed = parse_cache(*bytes, key);
  switch (parsed.verdict) {
    case CacheVerdict::usable:
      return std::move(parsed.records);
    case CacheVerdict::stale:
      // A stale cache with no records gives the caller nothing to reuse.
      if (stale && !parsed.records.empty())
        stale->emplace(StaleCache{ parsed.key, std::move(parsed.records) });
      return std::nullopt;
    case CacheVerdict::foreign:
      ignored(path, _("it is not a catalogue cache of quillon"));
      return std::nullopt;
    case CacheVerdict::corrupt:
      ignored(path, _("it is damaged or cut short"));
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<RecordSources>
read_sources(const std::string& directory, const char* file_name)
{
  if (directory.empty())
    return std::nullopt;
  const std::string path = directory + "/" + file_name;
  bool blocked = false;
  const auto bytes = read_private_file(path, blocked);
  if (!bytes)
    return std::nullopt;
  auto sources = parse_sources(*bytes);
  // The empty result is returned as it is, after the diagnostic.
  if (!sources)
    ignored(path, _("it is damaged or cut short"));
  return sources;
}

bool
write_sources(const std::string& directory,
              const RecordSources& sources,
              const char* file_name)
{
  if (directory.empty())
    return false;
  const std::string path = directory + "/" + file_name;
  const std::string bytes = encode_sources(sources);
  // error is set only by g_file_set_contents; when the directory cannot be made, errno gives the
  // reason.
  GError* error = nullptr;
  if (g_mkdir_with_parents(directory.c_str(), 0700) == 0 &&
      g_file_set_contents(
        path.c_str(), bytes.data(), gssize(bytes.size()), &error))
    return true;
  diagnostic(_("quillon: cannot write the catalogue cache %s/%s: %s\n"),
             directory.c_str(),
             file_name,
             error ? error->message : g_strerror(errno));
  if (error)
    g_error_free(error);
  return false;
}

namespace {

/// The name CacheWriter gives its temporary file: ".catalogue-PID-NUMBER".
bool
writer_leftover(const std::string& name)
{
  // Accepts ".catalogue-123-456" and rejects ".catalogue-123", ".catalogue--1-2",
  // ".catalogue-1--2", ".catalogue-123-" and any letter after the prefix.
  const std::string prefix = "." + std::string(cache_file_name) + "-";
  if (name.compare(0, prefix.size(), prefix) != 0)
    return false;
  int dashes = 0;
  for (std::size_t at = prefix.size(); at < name.size(); ++at) {
    if (name[at] == '-' && at > prefix.size() && name[at - 1] != '-')
      ++dashes;
    else if (name[at] < '0' || name[at] > '9')
      return false;
  }
  return dashes == 1 && name.back() != '-';
}

} // namespace

CacheWriter::CacheWriter(const std::string& directory, const Digest& key)
  : directory_path(directory)
  , buffer(cache_header(key))
{
  if (directory.empty()) {
    failed = true; // No home: there is nowhere to keep a cache.
    return;
  }
  // The 0700 mode applies only to directories made here, so an existing one is checked below.
  if (g_mkdir_with_parents(directory.c_str(), 0700) != 0) {
    fail(errno);
    return;
  }
  directory_fd = FileDescriptor(
    open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (!directory_fd || fstat(directory_fd.get(), &status) != 0) {
    fail(errno);
    return;
  }
  if (status.st_uid != geteuid()) {
    fail(EPERM);
    return;
  }
  // Strips any group or other permissions from an existing directory before a file is created in
  // it.
  if ((status.st_mode & 077) != 0 && fchmod(directory_fd.get(), 0700) != 0) {
    fail(errno);
    return;
  }
  // O_EXCL turns a name clash into EEXIST and another try with a new random number; any other
  // error ends the tries.
  for (int attempt = 0; attempt < 100 && !file_fd; ++attempt) {
    temporary_name = "." + std::string(cache_file_name) + "-" +
                     std::to_string(getpid()) + "-" +
                     std::to_string(g_random_int());
    file_fd = FileDescriptor(
      openat(directory_fd.get(),
             temporary_name.c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
             0600));
    if (!file_fd && errno != EEXIST)
      break;
  }
  if (!file_fd) {
    // Cleared so the destructor never unlinks a file this writer did not create.
    temporary_name.clear();
    fail(errno);
  }
}

CacheWriter::~CacheWriter()
{
  // Closed first, unchecked: nothing is kept of a file that did not commit.
  file_fd = FileDescriptor();
  if (!committed && directory_fd && !temporary_name.empty())
    unlinkat(directory_fd.get(), temporary_name.c_str(), 0);
}

void
CacheWriter::fail(int error)
{
  // Only the first failure is reported, and add, flush and commit skip their work from then on.
  if (failed)
    return;
  failed = true;
  diagnostic(_("quillon: cannot write the catalogue cache %s/%s: %s\n"),
             directory_path.c_str(),
             cache_file_name,
             g_strerror(error));
}

void
CacheWriter::flush()
{
  if (failed || buffer.empty())
    return;
  // The checksum covers every byte written, starting with the header the buffer was built with.
  checksum.update(buffer);
  if (!write_all(file_fd.get(), buffer))
    fail(errno);
  buffer.clear();
}

void
CacheWriter::add(const PluginRecord& record)
{
  if (failed)
    return;
  encode_record(buffer, record);
  ++count;
  // Flushing at 64 KiB keeps memory bounded however many records are added.
  if (buffer.size() >= 64u << 10)
    flush();
}

bool
CacheWriter::commit()
{
  // A repeated commit returns true after a success and false after a failure, without writing
  // again.
  if (failed || committed)
    return committed;
  // The record count follows the records, and the digest of all earlier bytes follows the count,
  // outside the checksum.
  append_u32(buffer, count);
  flush();
  if (failed)
    return false;
  const Digest digest = checksum.digest();
  if (!write_all(file_fd.get(), digest.data(), digest.size()) ||
      fsync(file_fd.get()) != 0) {
    fail(errno);
    return false;
  }
  // A checked close can report a write error the earlier calls missed, before the file replaces
  // the cache.
  if (file_fd.close_checked() != 0) {
    fail(errno);
    return false;
  }
  // The rename replaces the cache in one step, so a reader sees either the whole old file or the
  // whole new one.
  if (renameat(directory_fd.get(),
               temporary_name.c_str(),
               directory_fd.get(),
               cache_file_name) != 0) {
    fail(errno);
    return false;
  }
  // Set before cleanup, so the destructor leaves the renamed file alone.
  committed = true;
  // The rename is made durable with the directory; if that fails the cache
  // is at worst missing after a crash, which is a full scan.
  fsync(directory_fd.get());
  // What earlier writers, killed midway, left behind.
  remove_leftovers(directory_path, [](const std::string& name) {
    return writer_leftover(name) ||
           temporary_name_of(name, sources_file_name) ||
           temporary_name_of(name, unreadable_file_name);
  });
  return true;
}

} // namespace quillon::catalogue
