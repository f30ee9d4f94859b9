#pragma once

#include "catalogue/plugin_index.h"

#include <glibmm/refptr.h>
#include <gtkmm/treemodel.h>
#include <vector>

namespace quillon {

/// One row of the plugin list. Its texts are its catalogue entry's own,
/// lent to the view and never copied: every change of the catalogue's
/// entries is followed by a fill, before the main loop runs again, that
/// gives the view a model over the new entries.
struct ShownRow
{
  const catalogue::PluginEntry* entry;
  /// The shown name and the tooltip: the entry's texts the fill chose.
  const Glib::ustring* name;
  const Glib::ustring* tooltip;
  guint rank;
  bool favorite;
  bool blacklisted;
};

/// The columns of a row model, in the order of the window's column record.
enum RowColumn : int
{
  row_uri,
  row_name,
  row_tooltip,
  row_plugin,
  row_favorite,
  row_blacklisted,
  row_rank,
  row_column_count
};

/// A list model over rows given in name order. A fill costs one vector of
/// small rows instead of a copy of every text, and replaces the model whole
/// rather than emptying the old one row by row. `columns` gives the column
/// types (its record lists the columns of RowColumn, in that order). The
/// model reports itself sorted by name, ascending, as its rows are; the
/// plugin column reads the entry's plugin, so rows made before lilv read the
/// world get their plugins as the entries do.
Glib::RefPtr<Gtk::TreeModel>
new_row_model(const Gtk::TreeModelColumnRecord& columns,
              std::vector<ShownRow>&& rows);

/// Sets the favourite or blacklist mark (`column` row_favorite or
/// row_blacklisted) of the row `iter` names and tells the view. False when
/// `iter` is not a row of `model`.
bool
set_row_mark(const Glib::RefPtr<Gtk::TreeModel>& model,
             const Gtk::TreeModel::iterator& iter,
             RowColumn column,
             bool marked);

} // namespace quillon
