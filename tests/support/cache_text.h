#pragma once

// Whole catalogue cache files made in memory, as CacheWriter writes them to
// disk, for tests that read or plant a cache.

#include "catalogue/row_cache.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::test {

/// A whole cache file: the magic line, the format version, the key, the
/// records, their count and the SHA-256 of everything before it.
inline std::string
encode_cache(const catalogue::Digest& key,
             const std::vector<catalogue::PluginRecord>& records)
{
  std::string out = catalogue::cache_header(key);
  for (const auto& record : records)
    catalogue::encode_record(out, record);
  catalogue::append_u32(out, std::uint32_t(records.size()));
  const catalogue::Digest digest = catalogue::digest_of(out);
  out.append(digest.begin(), digest.end());
  return out;
}

} // namespace quillon::test
