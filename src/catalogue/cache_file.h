#pragma once

// The catalogue cache on disk: where it is kept, reading it without ever
// trusting it, and writing it so that a reader sees the old file or the
// new one, never a part.

#include "catalogue/record_sources.h"
#include "catalogue/row_cache.h"
#include "common/posix_io.h"
#include "common/sha256.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon::catalogue {

/// $XDG_CACHE_HOME/quillon when XDG_CACHE_HOME is an absolute path, else
/// $HOME/.cache/quillon; empty when neither is known.
std::string
cache_directory();

/// The file's name in the cache directory.
constexpr const char* cache_file_name = "catalogue";

/// True when something stands where the cache file of `directory` belongs:
/// a start may then come from it.
bool
cache_present(const std::string& directory);

/// The records of the cache in `directory` when it was made under `key`.
/// A missing or stale cache is nothing to report; one that is not a
/// regular file of this user (a symbolic link is not followed), too large,
/// foreign or damaged gets one diagnostic line. Nothing ever blocks: a FIFO
/// in its place is never opened. `blocked` tells that a directory stands
/// where the file belongs, so that no new cache can be put there.
/// `stale`, when given, receives the records of an intact cache made under
/// another key, and that key.
struct StaleCache
{
  Digest key{};
  std::vector<PluginRecord> records;
};
std::optional<std::vector<PluginRecord>>
read_cache(const std::string& directory,
           const Digest& key,
           bool& blocked,
           std::optional<StaleCache>* stale = nullptr);

/// The file's name of the record sources beside the cache.
constexpr const char* sources_file_name = "catalogue.sources";

/// The file's name of the bundles whose description could not be read
/// (kept in the sources' format: each bundle's path and digest).
constexpr const char* unreadable_file_name = "catalogue.unreadable";

/// The record sources beside the cache in `directory` (or the file
/// `file_name` of that format), read with the same care as the cache;
/// nothing when they are missing or unusable.
std::optional<RecordSources>
read_sources(const std::string& directory,
             const char* file_name = sources_file_name);

/// Puts `sources` beside the cache in `directory` (a temporary file
/// renamed into place); false, with one diagnostic line, on failure.
bool
write_sources(const std::string& directory,
              const RecordSources& sources,
              const char* file_name = sources_file_name);

/// Writes a cache record by record into a temporary file beside the cache
/// (mode 0600, in a directory of mode 0700 made when missing) and puts it in
/// place with one rename after fsync. Any failure (full disk, read-only
/// directory) leaves the old cache or none, and one diagnostic line.
class CacheWriter
{
public:
  CacheWriter(const std::string& directory, const Digest& key);
  ~CacheWriter();
  CacheWriter(const CacheWriter&) = delete;
  CacheWriter& operator=(const CacheWriter&) = delete;

  void add(const PluginRecord& record);
  /// Finishes the file and renames it into place; false on failure.
  bool commit();

private:
  void flush();
  void fail(int error);

  std::string directory_path;
  FileDescriptor directory_fd;
  FileDescriptor file_fd;
  std::string temporary_name;
  std::string buffer;
  Sha256 checksum;
  std::uint32_t count = 0;
  bool failed = false;
  bool committed = false;
};

} // namespace quillon::catalogue
