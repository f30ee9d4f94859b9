#pragma once

// What the catalogue cache keeps beside its records so that a scan after a
// change rereads only what the change touched: the digest of each bundle
// as the key's walk saw it, and which plugins each bundle's files
// described.

#include "catalogue/row_cache.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::catalogue {

struct BundleSources
{
  /// The bundle's path as the walk names it: search directory, '/', entry.
  std::string path;
  Digest digest{};
  /// The URIs of the plugins whose bundle or data files lie in it.
  std::vector<std::string> plugins;
};

struct RecordSources
{
  /// The key of the cache these sources belong to.
  Digest key{};
  /// The key's part beside the walk (cache_key.h).
  Digest environment{};
  /// The world's plugin classes (URIs and labels), which the records'
  /// class labels come from.
  Digest classes{};
  std::vector<BundleSources> bundles;
};

/// The file: a magic line, the format version, the three digests, the
/// bundles (path, digest, plugin URIs), and the SHA-256 of all before.
std::string
encode_sources(const RecordSources& sources);

/// The sources in `bytes`, or nothing when any byte differs from what
/// encode_sources writes.
std::optional<RecordSources>
parse_sources(std::string_view bytes);

} // namespace quillon::catalogue
