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
#include <optional>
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

  /// The cache's records when it was made under this key.
  std::optional<std::vector<PluginRecord>> read();

  /// Fills `index` from `world` and keeps what it was made of in the cache
  /// where that is sound. After a change, the plugins that no changed
  /// bundle touches keep their records from the cache before it; returns
  /// how many did.
  std::size_t build(Index& index,
                    LilvWorld* world,
                    const LilvPlugins* plugins) const;

  /// True when the bundles had not changed shortly before the walk.
  bool settled() const { return print.settled; }
  const Digest& key() const { return print.key; }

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
