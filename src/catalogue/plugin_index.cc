/*
 * Turns lilv's plugins, or records kept from an earlier scan, into the catalogue's entries, each
 * with the name, match text, tooltip and sort ranks the views use. build reads each plugin from
 * lilv unless `reuse` offers its record, hands every record to `keep`, and adds entries unless
 * only records are wanted. restore makes the same entries from records alone, without lilv
 * plugins, and attach can later link them to a plugin list in the same order. Names are settled
 * only after every entry is added, because whether a shortened name stays depends on the whole
 * catalogue; settling ends by ranking the names.
 */
#include "catalogue/plugin_index.h"

#include "catalogue/port_summary.h"
#include "common/lilv_ptr.h"

#include <algorithm>
#include <glib/gi18n.h>
#include <glibmm/markup.h>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quillon::catalogue {

namespace {

std::optional<Glib::ustring>
author_of(const LilvPlugin* plugin)
{
  // The author's name is used when present, else the project's; with neither the record has no
  // author.
  NodePtr author(lilv_plugin_get_author_name(plugin));
  if (!author)
    author.reset(lilv_plugin_get_project(plugin));
  if (!author)
    return std::nullopt;
  return shown_text(lilv_node_as_string(author.get()));
}

} // namespace

void
Index::build(
  LilvWorld* world,
  const LilvPlugins* plugins,
  const std::function<void(const PluginRecord&)>& keep,
  const std::function<std::optional<PluginRecord>(const LilvPlugin*)>& reuse)
{
  clear();
  const TooltipWords words = tooltip_words();
  const PortClasses port_classes(world);
  // Sized once: growing by doubling would hold up to twice the entries,
  // and both copies while moving, just when lilv's data is all loaded.
  if (!records_only)
    items.reserve(lilv_plugins_size(plugins));

  LILV_FOREACH(plugins, i, plugins)
  {
    const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
    if (reuse) {
      // A reused record skips every lilv query for this plugin, yet still goes to `keep`, so
      // whatever `keep` collects holds every plugin.
      if (std::optional<PluginRecord> kept = reuse(plugin)) {
        if (keep)
          keep(*kept);
        if (!records_only)
          add(plugin, std::move(*kept), words);
        continue;
      }
    }
    PluginRecord record;
    record.uri = valid_text(lilv_node_as_string(lilv_plugin_get_uri(plugin)));
    record.class_label = shown_text(lilv_node_as_string(
      lilv_plugin_class_get_label(lilv_plugin_get_class(plugin))));
    const NodePtr name_node(lilv_plugin_get_name(plugin));
    // Only a named plugin gets a name, author and port counts; an unnamed one keeps just its URI
    // and class label.
    record.named = name_node != nullptr;
    if (record.named) {
      record.name = shown_text(lilv_node_as_string(name_node.get()));
      record.author = author_of(plugin);
      record.ports = count_ports(plugin, port_classes);
    }
    if (keep)
      keep(record);
    if (!records_only)
      add(plugin, std::move(record), words);
  }
  // With records_only no entries were added, so there are no names to settle.
  if (!records_only)
    settle_names();
}

void
Index::restore(std::vector<PluginRecord>&& records)
{
  clear();
  const TooltipWords words = tooltip_words();
  items.reserve(records.size());
  // These entries have no plugin until attach links them.
  for (PluginRecord& record : records)
    add(nullptr, std::move(record), words);
  settle_names();
}

bool
Index::attach(const LilvPlugins* plugins)
{
  // Count and URIs are all checked before any pointer is set, so a mismatch, such as the same
  // plugins in another order, returns false and leaves every entry unlinked.
  if (items.size() != lilv_plugins_size(plugins))
    return false;
  std::size_t at = 0;
  LILV_FOREACH(plugins, i, plugins)
  {
    const char* uri =
      lilv_node_as_string(lilv_plugin_get_uri(lilv_plugins_get(plugins, i)));
    if (items[at++].uri.raw() != valid_text(uri).raw())
      return false;
  }
  at = 0;
  LILV_FOREACH(plugins, i, plugins)
  {
    items[at++].plugin = lilv_plugins_get(plugins, i);
  }
  return true;
}

Index::TooltipWords
Index::tooltip_words()
{
  return { _(" \nby "), PortLabels::translated() };
}

void
Index::add(const LilvPlugin* plugin,
           PluginRecord&& record,
           const TooltipWords& words)
{
  PluginEntry entry;
  entry.plugin = plugin;
  entry.uri = std::move(record.uri);
  entry.uri_key = collation_key(entry.uri);
  entry.class_label = std::move(record.class_label);
  entry.named = record.named;
  if (entry.named) {
    entry.scan_name = scan_name(record.name);
    entry.whole_name = record.name;
    entry.match_text = match_text(record.name,
                                  entry.class_label,
                                  entry.uri,
                                  record.author.value_or(Glib::ustring()));
    const Glib::ustring tooltip =
      tooltip_text(entry.class_label,
                   record.author,
                   words.by,
                   port_summary_text(record.ports, words.ports));
    // The tooltip is escaped as markup text, so a '<' or '&' in a name or author shows as written.
    entry.tooltip = Glib::Markup::escape_text(tooltip);
    // A second tooltip is kept only when the scan name differs from the full name.
    if (entry.scan_name.raw() != record.name.raw())
      entry.cut_name_tooltip =
        Glib::Markup::escape_text(cut_name_tooltip_text(record.name, tooltip));
  }
  items.push_back(std::move(entry));
}

void
Index::settle_names()
{
  // Decided once per catalogue, so that a plugin shows one name in every
  // view: "x42-eq" for both the mono and the stereo equaliser would leave
  // two rows nobody can tell apart.
  std::unordered_map<std::string, int> uses;
  for (const PluginEntry& entry : items)
    if (entry.named)
      ++uses[entry.scan_name.raw()];
  for (PluginEntry& entry : items) {
    if (!entry.named)
      continue;
    // Example: two entries whose scan names are both "x42-eq" but whose full names differ both
    // fall back to their full names, and lose the cut-name tooltip. A scan name used once stays as
    // it is.
    if (entry.scan_name.raw() != entry.whole_name.raw() &&
        uses[entry.scan_name.raw()] > 1) {
      entry.scan_name = entry.whole_name;
      entry.cut_name_tooltip.clear();
    }
    entry.name = entry.scan_name;
  }
  rank_names();
}

void
Index::rank_names()
{
  // One collation order over both kinds of shown name; every fill uses one
  // kind only, so comparing ranks orders its rows exactly as collating
  // their names would.
  // A scan name equal to the name (the usual case) shares its key and rank.
  std::vector<std::pair<std::string, std::size_t*>> keys;
  keys.reserve(items.size());
  for (auto& entry : items) {
    if (!entry.named)
      continue;
    keys.emplace_back(collation_key(entry.name), &entry.name_rank);
    if (entry.scan_name.raw() != entry.name.raw())
      keys.emplace_back(collation_key(entry.scan_name), &entry.scan_name_rank);
  }
  // The stable sort keeps entry order among equal keys. Example: names "b" then "a" get ranks 1
  // and 0.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return a.first < b.first;
  });
  for (std::size_t rank = 0; rank < keys.size(); ++rank)
    *keys[rank].second = rank;
  // Such an entry added only one key, so its scan rank copies its name rank.
  for (auto& entry : items)
    if (entry.named && entry.scan_name.raw() == entry.name.raw())
      entry.scan_name_rank = entry.name_rank;
}

void
Index::clear()
{
  items.clear();
}

} // namespace quillon::catalogue
