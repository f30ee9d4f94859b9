#include "catalogue/bundle_load.h"

#include "catalogue/cache_key.h"
#include "common/posix_io.h"

#include <dirent.h>

namespace quillon::catalogue {
namespace {

/// The entry names of `directory` in name order; none when it cannot be
/// read.
std::vector<std::string>
entries_of(const std::string& directory)
{
  const Listing listing(opendir(directory.c_str()));
  if (!listing)
    return {};
  return entry_names(listing.get());
}

} // namespace

WorldPtr
load_bundles(const std::vector<std::string>& directories,
             const std::set<std::string>& left_out,
             const std::function<void(const std::string&)>& reading)
{
  WorldPtr world(lilv_world_new());
  for (const std::string& directory : directories) {
    for (const std::string& name : entries_of(directory)) {
      const std::string path = directory + "/" + name;
      if (left_out.count(path) != 0)
        continue;
      if (reading)
        reading(path);
      // As lilv's own search does: every entry is tried as a bundle, and
      // one without a manifest adds nothing.
      const NodePtr bundle(
        lilv_new_file_uri(world.get(), nullptr, (path + "/").c_str()));
      if (bundle)
        lilv_world_load_bundle(world.get(), bundle.get());
    }
  }
  if (reading)
    reading(std::string());
  lilv_world_load_specifications(world.get());
  lilv_world_load_plugin_classes(world.get());
  return world;
}

} // namespace quillon::catalogue
