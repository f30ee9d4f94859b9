// The plugin list's column record and its fills.

#include "app/plugin_list.h"

#include <algorithm>

namespace quillon {

LV2PluginList::PlugInfo::PlugInfo()
{
  add(uri);
  add(name);
  add(tooltip);
  add(plugin);
  add(favorite);
  add(blacklisted);
  add(rank);
  // The row model serves the columns by these positions.
  g_assert(uri.index() == row_uri && name.index() == row_name &&
           tooltip.index() == row_tooltip && plugin.index() == row_plugin &&
           favorite.index() == row_favorite &&
           blacklisted.index() == row_blacklisted && rank.index() == row_rank);
}

LV2PluginList::RowFill::RowFill(LV2PluginList& list_window, RowNames row_names)
  : window(list_window)
  , names(row_names)
{
}

void
LV2PluginList::RowFill::add(const catalogue::PluginEntry& entry,
                            bool favorite,
                            bool blacklisted)
{
  const bool scan_names = names == RowNames::scan;
  const Glib::ustring& shown = scan_names ? entry.scan_name : entry.name;
  // The views always show the cut name; the scan shows the whole name when
  // the cut left nothing, and then the usual tooltip is enough.
  const bool shown_cut =
    !entry.cut_name_tooltip.empty() && shown.raw() == entry.name.raw();
  rows.push_back({ &entry,
                   &shown,
                   shown_cut ? &entry.cut_name_tooltip : &entry.tooltip,
                   guint(scan_names ? entry.scan_name_rank : entry.name_rank),
                   favorite,
                   blacklisted });
}

void
LV2PluginList::RowFill::commit()
{
  std::sort(rows.begin(), rows.end(), [](const ShownRow& a, const ShownRow& b) {
    return a.rank < b.rank;
  });
  window.list_store = new_row_model(window.columns, std::move(rows));
  rows.clear();
  window.tree_view.set_model(window.list_store);
}

} // namespace quillon
