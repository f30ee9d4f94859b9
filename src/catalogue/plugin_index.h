#pragma once

// What every row of the plugin list is made of, read from lilv once per
// world: the fills then only filter and insert.

#include "catalogue/row_cache.h"
#include "catalogue/text_rules.h"

#include <cstddef>
#include <functional>
#include <glibmm/ustring.h>
#include <lilv/lilv.h>
#include <optional>
#include <string>
#include <vector>

namespace quillon::catalogue {

struct PluginEntry
{
  const LilvPlugin* plugin = nullptr;
  Glib::ustring uri;
  /// False for a plugin without a name: it never gets a row.
  bool named = false;
  /// The name every fill shows: cut at " - " when the cut name is another
  /// plugin's name nowhere in the catalogue and not empty, else whole.
  Glib::ustring name;
  /// The same as `name`; kept apart for the fills that name it so.
  Glib::ustring scan_name;
  /// The uncut name.
  Glib::ustring whole_name;
  Glib::ustring class_label;
  /// The tooltip as Pango markup, which is how the view reads its tooltip
  /// column: the text is escaped, so "<" and "&" show as written.
  Glib::ustring tooltip;
  /// The tooltip of a row that shows the cut name: the whole name above
  /// `tooltip`, escaped alike. Empty when the name was not cut.
  Glib::ustring cut_name_tooltip;
  /// The folded uncut name, class label, URI and maker, for the search.
  std::string match_text;
  /// Collation key of the URI, for the membership tests.
  std::string uri_key;
  /// Positions of `name` and `scan_name` in the collation order of all
  /// shown names, for sorting rows without collating again.
  std::size_t name_rank = 0;
  std::size_t scan_name_rank = 0;
};

/// The entries of one world, in lilv's iteration order.
class Index
{
public:
  /// Reads every plugin of `plugins`; `world` makes the port class nodes.
  /// `keep`, when given, receives what each entry was made of, in order.
  /// `reuse`, when given, may hand the record of a plugin kept from an
  /// earlier build, which is then not read from lilv.
  void build(LilvWorld* world,
             const LilvPlugins* plugins,
             const std::function<void(const PluginRecord&)>& keep = {},
             const std::function<
               std::optional<PluginRecord>(const LilvPlugin*)>& reuse = {});
  /// Makes the entries from records kept by an earlier build, without a
  /// world: their plugins stay null until attach().
  void restore(std::vector<PluginRecord>&& records);
  /// Gives the entries the plugins of `plugins`, asking lilv for their URIs
  /// only. False, with nothing changed, when the entries describe other
  /// plugins: another count, or another URI at some position of lilv's
  /// order.
  bool attach(const LilvPlugins* plugins);
  void clear();
  /// From now on build() keeps the records (its `keep`) and makes no
  /// entries: for a scan whose records go to the cache and nowhere else.
  void make_no_entries() { records_only = true; }

  const std::vector<PluginEntry>& entries() const { return items; }

private:
  /// The translated parts of the tooltips, looked up once per catalogue.
  struct TooltipWords
  {
    Glib::ustring by;
    PortLabels ports;
  };
  static TooltipWords tooltip_words();
  /// Appends the entry of `plugin` made of `record`.
  void add(const LilvPlugin* plugin,
           PluginRecord&& record,
           const TooltipWords& words);
  /// Shows the whole name where a cut one would read as another
  /// plugin's, then ranks the names.
  void settle_names();
  void rank_names();

  std::vector<PluginEntry> items;
  bool records_only = false;
};

} // namespace quillon::catalogue
