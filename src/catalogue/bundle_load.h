#pragma once

// Reading the bundles into a lilv world one by one, as lilv's own
// lilv_world_load_all() does, but with some left out and each named before
// lilv reads it: a bundle whose description crashes the reader can then be
// found, and kept away from every later world.

#include "common/lilv_ptr.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quillon::catalogue {

/// Reads into a new world every entry right under each of `directories`
/// (in name order; a path is the directory, "/" and the entry's name, as the
/// catalogue key names bundles) except those in `left_out`, then the
/// LV2 vocabularies and plugin classes. `reading`, when given, is called with
/// each bundle's path before lilv reads it, and with an empty path before
/// the vocabularies.
WorldPtr
load_bundles(const std::vector<std::string>& directories,
             const std::set<std::string>& left_out,
             const std::function<void(const std::string&)>& reading = {});

} // namespace quillon::catalogue
