#pragma once

// The catalogue cache's part in a scan: the key is taken while lilv reads
// the bundles (never before the walk has begun), the rows come from the
// cache when the key matches, and otherwise they are built from lilv and
// kept for the next start.

#include "catalogue/cache_file.h"
#include "catalogue/cache_key.h"
#include "catalogue/plugin_index.h"

#include <cstddef>
#include <functional>
#include <lilv/lilv.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillon::catalogue {

class CachedScan
{
public:
  /// Takes the key of `search_path` as lilv will take it (null when lilv
  /// uses its own). `walk_begun` is called once the walk's start time is
  /// taken: lilv may start reading the bundles from then on.
  CachedScan(const char* search_path, const std::function<void()>& walk_begun);
  /// Takes the key `taken` that a walk of `search_path` made before.
  CachedScan(const char* search_path, Fingerprint taken);

  /// The cache's records when it was made under this key.
  std::optional<std::vector<PluginRecord>> read();

  /// Called with the bundles a plugin's files lie in before its
  /// description is read.
  using Reading = std::function<void(const std::vector<std::string>&)>;

  /// Fills `index` from `world` and keeps what it was made of in the cache
  /// where that is sound. After a change, the plugins that no changed
  /// bundle touches keep their records from the cache before it; returns
  /// how many did.
  std::size_t build(Index& index,
                    LilvWorld* world,
                    const LilvPlugins* plugins,
                    const Reading& reading = {}) const;

  /// True when a directory stands where the cache file belongs, as read()
  /// found and reported.
  bool blocked_by_directory() const { return blocked; }
  const Fingerprint& walked() const { return print; }
  /// True when the bundles had not changed shortly before the walk.
  bool settled() const { return print.settled; }
  const Digest& key() const { return print.key; }
  /// The bundles kept by keep_unreadable() whose files have not changed
  /// since.
  std::set<std::string> unreadable() const;
  /// Keeps `bundles` (those of them the walk saw), with their digests, as
  /// bundles whose description could not be read.
  void keep_unreadable(const std::set<std::string>& bundles) const;

  /// The directories searched for bundles, in order.
  const std::vector<std::string>& searched() const { return directories; }
  /// Each bundle's digest, by its path.
  const std::map<std::string, Digest>& bundle_digests() const
  {
    return print.bundles;
  }

private:
  std::string directory;
  std::vector<std::string> directories;
  Fingerprint print;
  /// A directory stands where the cache file belongs.
  bool blocked = false;
  /// The cache of the bundles as they were before a change.
  std::optional<StaleCache> stale;
};

/// True when every plugin's bundle and data files lie under one of
/// `directories`: then the walk of the key saw every file lilv reads for the
/// rows. Asks for no plugin data.
bool
within_directories(const LilvPlugins* plugins,
                   const std::vector<std::string>& directories);

} // namespace quillon::catalogue
