#include "catalogue/cached_scan.h"

#include "catalogue/cache_file.h"
#include "common/lilv_ptr.h"
#include "common/posix_io.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace quillon::catalogue {

namespace {

/// lilv's libraries: what they read from the same files may differ after
/// an update. The program itself, for its own rules.
std::vector<std::string>
program_files()
{
  std::vector<std::string> files = loaded_libraries(
    { "liblilv-", "libserd-", "libsord-", "libsratom-", "libzix-" });
  files.emplace_back("/proc/self/exe");
  return files;
}

bool
under(const std::string& path, const std::vector<std::string>& directories)
{
  for (const auto& directory : directories) {
    std::size_t length = directory.size();
    while (length > 0 && directory[length - 1] == '/')
      --length;
    if (path.size() > length &&
        path.compare(0, length, directory, 0, length) == 0 &&
        path[length] == '/')
      return true;
  }
  return false;
}

bool
file_under(const LilvNode* uri, const std::vector<std::string>& directories)
{
  if (!uri || !lilv_node_is_uri(uri))
    return false;
  const StringPtr path(lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr));
  return path && under(path.get(), directories);
}

/// The digest of the world's plugin classes, URIs and labels: the records'
/// class labels hold while it does.
Digest
class_digest(LilvWorld* world)
{
  std::string text;
  const LilvPluginClasses* classes = lilv_world_get_plugin_classes(world);
  LILV_FOREACH(plugin_classes, i, classes)
  {
    const LilvPluginClass* one = lilv_plugin_classes_get(classes, i);
    for (const LilvNode* node :
         { lilv_plugin_class_get_uri(one), lilv_plugin_class_get_label(one) }) {
      const char* value = node ? lilv_node_as_string(node) : "";
      text += value;
      text.push_back('\0');
    }
  }
  return digest_of(text);
}

/// The bundle, as the key's walk names it, that holds `path`; empty when it
/// lies under none of `directories`.
std::string
bundle_holding(const std::string& path,
               const std::vector<std::string>& directories)
{
  for (const auto& directory : directories) {
    std::size_t length = directory.size();
    while (length > 0 && directory[length - 1] == '/')
      --length;
    if (path.size() <= length ||
        path.compare(0, length, directory, 0, length) || path[length] != '/')
      continue;
    std::size_t begin = length;
    while (begin < path.size() && path[begin] == '/')
      ++begin;
    const std::size_t end = std::min(path.find('/', begin), path.size());
    if (end > begin)
      return directory + "/" + path.substr(begin, end - begin);
  }
  return std::string();
}

/// The bundles that a plugin's bundle and data files lie in, sorted.
std::vector<std::string>
bundles_of(const LilvPlugin* plugin,
           const std::vector<std::string>& directories)
{
  std::vector<std::string> bundles;
  const auto add = [&](const LilvNode* uri) {
    if (!uri || !lilv_node_is_uri(uri))
      return;
    const StringPtr path(lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr));
    if (path)
      bundles.push_back(bundle_holding(path.get(), directories));
  };
  add(lilv_plugin_get_bundle_uri(plugin));
  const LilvNodes* data = lilv_plugin_get_data_uris(plugin);
  LILV_FOREACH(nodes, i, data)
  {
    add(lilv_nodes_get(data, i));
  }
  std::sort(bundles.begin(), bundles.end());
  bundles.erase(std::unique(bundles.begin(), bundles.end()), bundles.end());
  return bundles;
}

/// The IRIs written out in the manifest of `bundle` (between '<' and '>'):
/// the plugins it declares, and the namespaces and base its prefixed and
/// relative names are made from. A manifest that is not a regular file, or
/// beyond a few MiB, is read no further.
void
add_manifest_iris(const std::string& bundle,
                  std::unordered_set<std::string>& iris)
{
  const FileDescriptor fd(open((bundle + "/manifest.ttl").c_str(),
                               O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!fd || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return;
  std::string text(std::min<std::size_t>(std::size_t(status.st_size), 4u << 20),
                   '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got =
      read_some(fd.get(), &text[filled], text.size() - filled);
    if (got <= 0)
      break;
    filled += std::size_t(got);
  }
  text.resize(filled);
  for (std::size_t open_at = text.find('<'); open_at != std::string::npos;
       open_at = text.find('<', open_at + 1)) {
    const std::size_t close_at = text.find_first_of("<> \t\n", open_at + 1);
    if (close_at != std::string::npos && text[close_at] == '>')
      iris.insert(text.substr(open_at + 1, close_at - open_at - 1));
  }
}

/// Which records of the cache before a change still hold: those of plugins
/// whose files lie only in bundles the change left alone, that no changed
/// or removed bundle described, and that no changed or new manifest may
/// name: none of its IRIs is the plugin's URI or a beginning of it (a
/// namespace or base its names may be made from).
class ChangedBundles
{
public:
  ChangedBundles(const std::optional<StaleCache>& stale,
                 const std::optional<RecordSources>& before,
                 const RecordSources& now,
                 const Fingerprint& print)
  {
    if (!stale || !before || before->key != stale->key ||
        before->environment != now.environment ||
        before->classes != now.classes)
      return;
    usable = true;
    for (const PluginRecord& record : stale->records)
      records.emplace(record.uri.raw(), &record);
    std::map<std::string, const BundleSources*> old;
    for (const BundleSources& bundle : before->bundles) {
      old.emplace(bundle.path, &bundle);
      const auto found = print.bundles.find(bundle.path);
      if (found == print.bundles.end() || found->second != bundle.digest)
        suspects.insert(bundle.plugins.begin(), bundle.plugins.end());
    }
    for (const auto& [path, digest] : print.bundles) {
      const auto found = old.find(path);
      if (found == old.end() || found->second->digest != digest) {
        changed.insert(path);
        add_manifest_iris(path, iris);
      }
    }
    for (const std::string& iri : iris)
      iri_lengths.insert(iri.size());
  }

  std::optional<PluginRecord> kept_record(
    const std::string& uri,
    const std::vector<std::string>& bundles) const
  {
    if (!usable || bundles.empty() || suspects.count(uri) != 0)
      return std::nullopt;
    // Only the lengths some IRI has are looked up.
    for (const std::size_t length : iri_lengths) {
      if (length > uri.size())
        break;
      if (iris.count(uri.substr(0, length)) != 0)
        return std::nullopt;
    }
    for (const std::string& bundle : bundles)
      if (bundle.empty() || changed.count(bundle) != 0)
        return std::nullopt;
    const auto found = records.find(valid_text(uri.c_str()).raw());
    if (found == records.end())
      return std::nullopt;
    return *found->second;
  }

private:
  bool usable = false;
  std::unordered_map<std::string, const PluginRecord*> records;
  std::set<std::string> suspects;
  std::set<std::string> changed;
  std::unordered_set<std::string> iris;
  std::set<std::size_t> iri_lengths;
};

} // namespace

bool
within_directories(const LilvPlugins* plugins,
                   const std::vector<std::string>& directories)
{
  LILV_FOREACH(plugins, i, plugins)
  {
    const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
    if (!file_under(lilv_plugin_get_bundle_uri(plugin), directories))
      return false;
    const LilvNodes* data = lilv_plugin_get_data_uris(plugin);
    LILV_FOREACH(nodes, j, data)
    {
      if (!file_under(lilv_nodes_get(data, j), directories))
        return false;
    }
  }
  return true;
}

CachedScan::CachedScan(const char* search_path,
                       const std::function<void()>& walk_begun)
  : directory(cache_directory())
  , directories(
      search_directories(search_path ? search_path : default_walk_path(),
                         [](const char* name) { return std::getenv(name); }))
{
  KeyInputs inputs;
  inputs.search_path = search_path ? search_path : "";
  inputs.directories = directories;
  if (const char* lang = std::getenv("LANG"))
    inputs.lang = lang;
  inputs.lilv_version = QUILLON_LILV_VERSION;
  inputs.program_files = program_files();
  print = fingerprint(inputs, walk_begun);
}

CachedScan::CachedScan(const char* search_path, Fingerprint taken)
  : directory(cache_directory())
  , directories(
      search_directories(search_path ? search_path : default_walk_path(),
                         [](const char* name) { return std::getenv(name); }))
  , print(std::move(taken))
{
}

std::set<std::string>
CachedScan::unreadable() const
{
  std::set<std::string> bundles;
  const auto kept = read_sources(directory, unreadable_file_name);
  if (!kept)
    return bundles;
  for (const BundleSources& bundle : kept->bundles) {
    const auto seen = print.bundles.find(bundle.path);
    if (seen != print.bundles.end() && seen->second == bundle.digest)
      bundles.insert(bundle.path);
  }
  return bundles;
}

void
CachedScan::keep_unreadable(const std::set<std::string>& bundles) const
{
  RecordSources kept;
  for (const std::string& path : bundles) {
    const auto seen = print.bundles.find(path);
    if (seen != print.bundles.end())
      kept.bundles.push_back({ path, seen->second, {} });
  }
  write_sources(directory, kept, unreadable_file_name);
}

std::optional<std::vector<PluginRecord>>
CachedScan::read()
{
  return read_cache(directory, print.key, blocked, &stale);
}

std::size_t
CachedScan::build(Index& index,
                  LilvWorld* world,
                  const LilvPlugins* plugins,
                  const Reading& reading) const
{
  // A cache is kept only when the walk saw every file the rows are read
  // from, and saw each of them settled; and not tried where a directory
  // stands in its place, which was reported already.
  if (blocked || !print.settled || !within_directories(plugins, directories)) {
    if (!reading) {
      index.build(world, plugins);
      return 0;
    }
    index.build(world,
                plugins,
                {},
                [&](const LilvPlugin* plugin) -> std::optional<PluginRecord> {
                  reading(bundles_of(plugin, directories));
                  return std::nullopt;
                });
    return 0;
  }
  RecordSources sources;
  sources.key = print.key;
  sources.environment = print.environment;
  sources.classes = class_digest(world);
  std::map<std::string, std::vector<std::string>> plugins_of;
  const ChangedBundles changed(stale, read_sources(directory), sources, print);

  std::size_t reused = 0;
  CacheWriter writer(directory, print.key);
  index.build(
    world,
    plugins,
    [&writer](const PluginRecord& record) { writer.add(record); },
    [&](const LilvPlugin* plugin) -> std::optional<PluginRecord> {
      const std::vector<std::string> bundles = bundles_of(plugin, directories);
      const std::string uri = lilv_node_as_string(lilv_plugin_get_uri(plugin));
      for (const std::string& bundle : bundles)
        plugins_of[bundle].push_back(uri);
      std::optional<PluginRecord> kept = changed.kept_record(uri, bundles);
      reused += kept ? 1 : 0;
      if (!kept && reading)
        reading(bundles);
      return kept;
    });
  if (writer.commit()) {
    for (const auto& [path, digest] : print.bundles) {
      BundleSources bundle{ path, digest, {} };
      const auto described = plugins_of.find(path);
      if (described != plugins_of.end())
        bundle.plugins = std::move(described->second);
      sources.bundles.push_back(std::move(bundle));
    }
    write_sources(directory, sources);
  }
  return reused;
}

} // namespace quillon::catalogue
