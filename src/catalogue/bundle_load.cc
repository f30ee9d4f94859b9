#include "catalogue/bundle_load.h"

#include "common/posix_io.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace quillon::catalogue {
namespace {

/// The entry names of `directory` in name order; none when it cannot be
/// read.
std::vector<std::string>
entry_names(const std::string& directory)
{
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (!listing)
    return names;
  while (const dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 &&
        std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

WorldPtr
load_bundles(const std::vector<std::string>& directories,
             const std::set<std::string>& left_out,
             const std::function<void(const std::string&)>& reading)
{
  WorldPtr world(lilv_world_new());
  for (const std::string& directory : directories) {
    for (const std::string& name : entry_names(directory)) {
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
