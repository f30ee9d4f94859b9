#pragma once

// Entries of a catalogue index looked up by their plugin, through the
// index's public entries.

#include "catalogue/plugin_index.h"

#include <lilv/lilv.h>

namespace quillon::test {

/// The entry of `plugin` in `index`, or null.
inline const catalogue::PluginEntry*
find_entry(const catalogue::Index& index, const LilvPlugin* plugin)
{
  for (const catalogue::PluginEntry& entry : index.entries())
    if (entry.plugin == plugin)
      return &entry;
  return nullptr;
}

} // namespace quillon::test
