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
  const Glib::RefPtr<Gtk::ListStore> store = window.new_list_store();
  {
    const RowOrderKept kept(window);
    for (const Row& row : rows)
      window.append_row(store->gobj(),
                        *row.entry,
                        names,
                        row.favorite,
                        row.blacklisted,
                        row.rank);
  }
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
  // sorted store re-sorts the store at every cell. The texts are lent, not
  // copied: the store makes its own copy of each.
  const Glib::ustring& shown =
    names == RowNames::scan ? entry.scan_name : entry.name;
  // The views always show the cut name; the scan shows the whole name when
  // the cut left nothing, and then the usual tooltip is enough.
  const bool shown_cut =
    !entry.cut_name_tooltip.empty() && shown.raw() == entry.name.raw();
  GValue values[7] = {};
  g_value_init(&values[0], G_TYPE_STRING);
  g_value_set_static_string(&values[0], entry.uri.c_str());
  g_value_init(&values[1], G_TYPE_STRING);
  g_value_set_static_string(&values[1], shown.c_str());
  g_value_init(&values[2], G_TYPE_STRING);
  g_value_set_static_string(
    &values[2], (shown_cut ? entry.cut_name_tooltip : entry.tooltip).c_str());
  g_value_init(&values[3], columns.plugin.type());
  g_value_set_pointer(&values[3], const_cast<LilvPlugin*>(entry.plugin));
  g_value_init(&values[4], G_TYPE_BOOLEAN);
  g_value_set_boolean(&values[4], favorite);
  g_value_init(&values[5], G_TYPE_BOOLEAN);
  g_value_set_boolean(&values[5], blacklisted);
  g_value_init(&values[6], G_TYPE_UINT);
  g_value_set_uint(&values[6], guint(rank));
  gint column_numbers[] = {
    columns.uri.index(),      columns.name.index(),
    columns.tooltip.index(),  columns.plugin.index(),
    columns.favorite.index(), columns.blacklisted.index(),
    columns.rank.index()
  };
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
  // The store places every appended or changed row by comparing it with
  // its neighbours, and leaves it where it is when one compares equal: so
  // do all rows while they are known to stand in order already.
  const auto* list = static_cast<LV2PluginList*>(window);
  if (list->row_order_kept)
    return 0;
  // The ranks stand for the collation order of the names: no text is
  // compared while sorting.
  const int rank_column = list->columns.rank.index();
  guint rank_a = 0;
  guint rank_b = 0;
  gtk_tree_model_get(model, a, rank_column, &rank_a, -1);
  gtk_tree_model_get(model, b, rank_column, &rank_b, -1);
  return rank_a < rank_b ? -1 : (rank_a > rank_b ? 1 : 0);
}

} // namespace quillon
