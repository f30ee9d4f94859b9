// The plugin list's column record, the membership tests and the insertion
// of rows.

#include "app/plugin_list.h"
#include "marks/mark_set.h"

#include <algorithm>
#include <gtk/gtk.h>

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
  const std::size_t rank =
    names == RowNames::scan ? entry.scan_name_rank : entry.name_rank;
  rows.push_back({ &entry, rank, favorite, blacklisted });
}

void
LV2PluginList::RowFill::commit()
{
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.rank < b.rank;
  });
  // Appended in name order to a store that is sorted already, each row is
  // compared with the one before it only: the store never sorts as such.
  const Glib::RefPtr<Gtk::ListStore> store = window.new_list_store();
  for (const Row& row : rows)
    window.append_row(store->gobj(),
                      *row.entry,
                      names,
                      row.favorite,
                      row.blacklisted,
                      row.rank);
  rows.clear();
  window.list_store = store;
  window.tree_view.set_model(store);
}

Glib::RefPtr<Gtk::ListStore>
LV2PluginList::new_list_store()
{
  Glib::RefPtr<Gtk::ListStore> store = Gtk::ListStore::create(columns);
  gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store->gobj()),
                                  columns.name.index(),
                                  &compare_rows,
                                  this,
                                  nullptr);
  store->set_sort_column(columns.name, Gtk::SORT_ASCENDING);
  return store;
}

void
LV2PluginList::append_row(GtkListStore* store,
                          const catalogue::PluginEntry& entry,
                          RowNames names,
                          bool favorite,
                          bool blacklisted,
                          std::size_t rank)
{
  // All values go in with one insertion: setting them one by one on a
  // sorted store re-sorts the store at every cell.
  Glib::Value<Glib::ustring> uri_value;
  uri_value.init(columns.uri.type());
  uri_value.set(entry.uri);
  Glib::Value<Glib::ustring> name_value;
  name_value.init(columns.name.type());
  const Glib::ustring& shown =
    names == RowNames::scan ? entry.scan_name : entry.name;
  name_value.set(shown);
  // The views always show the cut name; the scan shows the whole name when
  // the cut left nothing, and then the usual tooltip is enough.
  const bool shown_cut =
    !entry.cut_name_tooltip.empty() && shown.raw() == entry.name.raw();
  Glib::Value<Glib::ustring> tooltip_value;
  tooltip_value.init(columns.tooltip.type());
  tooltip_value.set(shown_cut ? entry.cut_name_tooltip : entry.tooltip);
  Glib::Value<const LilvPlugin*> plugin_value;
  plugin_value.init(columns.plugin.type());
  plugin_value.set(entry.plugin);
  Glib::Value<bool> favorite_value;
  favorite_value.init(columns.favorite.type());
  favorite_value.set(favorite);
  Glib::Value<bool> blacklisted_value;
  blacklisted_value.init(columns.blacklisted.type());
  blacklisted_value.set(blacklisted);
  Glib::Value<guint> rank_value;
  rank_value.init(columns.rank.type());
  rank_value.set(guint(rank));

  gint column_numbers[] = {
    columns.uri.index(),      columns.name.index(),
    columns.tooltip.index(),  columns.plugin.index(),
    columns.favorite.index(), columns.blacklisted.index(),
    columns.rank.index()
  };
  GValue values[] = { *uri_value.gobj(),      *name_value.gobj(),
                      *tooltip_value.gobj(),  *plugin_value.gobj(),
                      *favorite_value.gobj(), *blacklisted_value.gobj(),
                      *rank_value.gobj() };
  GtkTreeIter iter;
  gtk_list_store_insert_with_valuesv(
    store, &iter, -1, column_numbers, values, 7);
}

int
LV2PluginList::compare_rows(GtkTreeModel* model,
                            GtkTreeIter* a,
                            GtkTreeIter* b,
                            gpointer window)
{
  // The ranks stand for the collation order of the names: no text is
  // compared while sorting.
  const int rank_column =
    static_cast<LV2PluginList*>(window)->columns.rank.index();
  guint rank_a = 0;
  guint rank_b = 0;
  gtk_tree_model_get(model, a, rank_column, &rank_a, -1);
  gtk_tree_model_get(model, b, rank_column, &rank_b, -1);
  return rank_a < rank_b ? -1 : (rank_a > rank_b ? 1 : 0);
}

} // namespace quillon
