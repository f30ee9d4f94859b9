#pragma once

// The labelled presets of one plugin, and the state of one of them, as
// lilv knows them.

#include <lilv/lilv.h>
#include <optional>
#include <string>
#include <vector>

namespace quillon::launch {

struct PresetEntry
{
  std::string label;
  std::string uri;
};

/// Loads every preset of `plugin` into `world` afresh and returns those
/// with an rdfs:label, in lilv's order, each with its first label (made
/// valid UTF-8) and lilv's exact URI. A preset without a label is reported
/// on standard error and left out.
std::vector<PresetEntry>
find_presets(LilvWorld* world, const LilvPlugin* plugin);

/// The state of the preset `uri` in `world`, labelled `label`, as the text
/// of a state file with no IRI of its own (which the host's directory then
/// stands for). Nothing, after a line on standard error, when lilv knows no
/// state under that URI or cannot write it.
std::optional<std::string>
preset_state_text(LilvWorld* world,
                  const std::string& uri,
                  const std::string& label);

} // namespace quillon::launch
