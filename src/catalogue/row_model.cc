// The plugin list's model: a GtkTreeModel (and GtkTreeSortable) over a
// vector of rows, written against GTK's C interfaces so that the view's walk
// over 20,000 rows costs a few calls per row and no C++ wrapper objects.

#include "catalogue/row_model.h"

#include <gtk/gtk.h>
#include <gtkmm/treepath.h>
#include <new>

namespace quillon {
namespace {

// A GObject instance holding a C++ vector, which instance_init and finalize build and destroy by
// hand because GObject runs no C++ constructors.
struct RowModel
{
  GObject parent;
  // Random per model; iterators carry it, so one from an older or another model is refused.
  gint stamp;
  // Filled once in new_row_model from the column record.
  GType types[row_column_count];
  std::vector<ShownRow> rows;
};

struct RowModelClass
{
  GObjectClass parent_class;
};

// Kept by class_init so that finalize can chain up.
GObjectClass* parent_class = nullptr;

RowModel*
self(gpointer object)
{
  return static_cast<RowModel*>(object);
}

/// The row `iter` names, or null when it names none of `model`.
const ShownRow*
row_at(const RowModel* model, const GtkTreeIter* iter)
{
  // A null iterator, a wrong stamp or an index past the end all give null, which callers treat as
  // no row.
  if (!iter || iter->stamp != model->stamp)
    return nullptr;
  const auto at = GPOINTER_TO_SIZE(iter->user_data);
  return at < model->rows.size() ? &model->rows[at] : nullptr;
}

gboolean
set_iter(const RowModel* model, GtkTreeIter* iter, std::size_t at)
{
  // Past the end, the stamp is zeroed so that the iterator matches no model.
  if (at >= model->rows.size()) {
    iter->stamp = 0;
    return FALSE;
  }
  iter->stamp = model->stamp;
  // The row index is the whole iterator. The rows vector is set once when the model is made and
  // only its marks change later, so an index stays valid for the model's life, as ITERS_PERSIST
  // promises.
  iter->user_data = GSIZE_TO_POINTER(at);
  iter->user_data2 = nullptr;
  iter->user_data3 = nullptr;
  return TRUE;
}

GtkTreeModelFlags
get_flags(GtkTreeModel*)
{
  // LIST_ONLY tells the view that no row has children.
  return GtkTreeModelFlags(GTK_TREE_MODEL_LIST_ONLY |
                           GTK_TREE_MODEL_ITERS_PERSIST);
}

gint
get_n_columns(GtkTreeModel*)
{
  return row_column_count;
}

GType
get_column_type(GtkTreeModel* model, gint column)
{
  if (column < 0 || column >= row_column_count)
    return G_TYPE_INVALID;
  return self(model)->types[column];
}

gboolean
get_iter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path)
{
  // Only top-level paths name rows. A negative index is refused before the cast to size_t, where
  // it would wrap.
  if (gtk_tree_path_get_depth(path) != 1 ||
      gtk_tree_path_get_indices(path)[0] < 0) {
    iter->stamp = 0;
    return FALSE;
  }
  return set_iter(
    self(model), iter, std::size_t(gtk_tree_path_get_indices(path)[0]));
}

GtkTreePath*
get_path(GtkTreeModel* model, GtkTreeIter* iter)
{
  if (!row_at(self(model), iter))
    return nullptr;
  return gtk_tree_path_new_from_indices(gint(GPOINTER_TO_SIZE(iter->user_data)),
                                        -1);
}

void
get_value(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value)
{
  // The value is initialised first, so a row that is not found leaves the default of the column's
  // type.
  g_value_init(value, get_column_type(model, column));
  const ShownRow* row = row_at(self(model), iter);
  if (!row)
    return;
  // The texts are lent: the view copies what it shows.
  switch (column) {
    case row_uri:
      g_value_set_static_string(value, row->entry->uri.c_str());
      break;
    case row_name:
      g_value_set_static_string(value, row->name->c_str());
      break;
    case row_tooltip:
      g_value_set_static_string(value, row->tooltip->c_str());
      break;
    case row_plugin:
      // The pointer stays null for entries restored from the cache until the index attaches their
      // plugins.
      g_value_set_pointer(value, const_cast<LilvPlugin*>(row->entry->plugin));
      break;
    case row_favorite:
      g_value_set_boolean(value, row->favorite);
      break;
    case row_blacklisted:
      g_value_set_boolean(value, row->blacklisted);
      break;
    case row_rank:
      g_value_set_uint(value, row->rank);
      break;
    default:
      break;
  }
}

gboolean
iter_next(GtkTreeModel* model, GtkTreeIter* iter)
{
  if (!row_at(self(model), iter)) {
    iter->stamp = 0;
    return FALSE;
  }
  // Moving past the last row zeroes the stamp through set_iter and returns FALSE, which ends the
  // view's walk.
  return set_iter(self(model), iter, GPOINTER_TO_SIZE(iter->user_data) + 1);
}

gboolean
iter_children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent)
{
  if (parent) {
    iter->stamp = 0;
    return FALSE;
  }
  // With no parent this is the first row, or FALSE on an empty list.
  return set_iter(self(model), iter, 0);
}

gboolean
iter_has_child(GtkTreeModel*, GtkTreeIter*)
{
  return FALSE;
}

gint
iter_n_children(GtkTreeModel* model, GtkTreeIter* iter)
{
  // A null iterator asks for the top level, the only level that has children.
  return iter ? 0 : gint(self(model)->rows.size());
}

gboolean
iter_nth_child(GtkTreeModel* model,
               GtkTreeIter* iter,
               GtkTreeIter* parent,
               gint n)
{
  if (parent || n < 0) {
    iter->stamp = 0;
    return FALSE;
  }
  // An n past the end fails in set_iter.
  return set_iter(self(model), iter, std::size_t(n));
}

gboolean
iter_parent(GtkTreeModel*, GtkTreeIter* iter, GtkTreeIter*)
{
  // No row has a parent.
  iter->stamp = 0;
  return FALSE;
}

void
tree_model_init(gpointer interface, gpointer)
{
  auto* tree_model = static_cast<GtkTreeModelIface*>(interface);
  tree_model->get_flags = get_flags;
  tree_model->get_n_columns = get_n_columns;
  tree_model->get_column_type = get_column_type;
  tree_model->get_iter = get_iter;
  tree_model->get_path = get_path;
  tree_model->get_value = get_value;
  tree_model->iter_next = iter_next;
  tree_model->iter_children = iter_children;
  tree_model->iter_has_child = iter_has_child;
  tree_model->iter_n_children = iter_n_children;
  tree_model->iter_nth_child = iter_nth_child;
  tree_model->iter_parent = iter_parent;
}

// Sorted by name, ascending, always: the rows come in that order, and
// nothing changes a row's name.

gboolean
get_sort_column_id(GtkTreeSortable*, gint* column, GtkSortType* order)
{
  if (column)
    *column = row_name;
  if (order)
    *order = GTK_SORT_ASCENDING;
  return TRUE;
}

// Any requested column or order is ignored, so get_sort_column_id keeps reporting the name column,
// ascending.
void
set_sort_column_id(GtkTreeSortable*, gint, GtkSortType)
{
}

void
set_sort_func(GtkTreeSortable*,
              gint,
              GtkTreeIterCompareFunc,
              gpointer data,
              GDestroyNotify destroy)
{
  // The compare function is never kept, so its data is released at once rather than held for the
  // model's life.
  if (destroy)
    destroy(data);
}

void
set_default_sort_func(GtkTreeSortable*,
                      GtkTreeIterCompareFunc,
                      gpointer data,
                      GDestroyNotify destroy)
{
  if (destroy)
    destroy(data);
}

gboolean
has_default_sort_func(GtkTreeSortable*)
{
  // No default sort function is ever kept.
  return FALSE;
}

void
tree_sortable_init(gpointer interface, gpointer)
{
  auto* sortable = static_cast<GtkTreeSortableIface*>(interface);
  sortable->get_sort_column_id = get_sort_column_id;
  sortable->set_sort_column_id = set_sort_column_id;
  sortable->set_sort_func = set_sort_func;
  sortable->set_default_sort_func = set_default_sort_func;
  sortable->has_default_sort_func = has_default_sort_func;
}

void
instance_init(GTypeInstance* instance, gpointer)
{
  RowModel* model = self(instance);
  // A random stamp makes it unlikely that iterators of a freed model match a new one.
  model->stamp = gint(g_random_int());
  // Placement new builds the vector in instance memory that GObject allocated but never
  // constructed.
  new (&model->rows) std::vector<ShownRow>();
}

void
finalize(GObject* object)
{
  using Rows = std::vector<ShownRow>;
  // The vector is destroyed explicitly before chaining up, because the parent's finalize leads to
  // the memory being freed.
  self(object)->rows.~Rows();
  parent_class->finalize(object);
}

void
class_init(gpointer klass, gpointer)
{
  parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = finalize;
}

GType
row_model_type()
{
  // The static lambda runs once, so the type and its two interfaces are registered a single time,
  // even across threads.
  static const GType type = [] {
    const GType registered =
      g_type_register_static_simple(G_TYPE_OBJECT,
                                    "QuillonRowModel",
                                    sizeof(RowModelClass),
                                    class_init,
                                    sizeof(RowModel),
                                    instance_init,
                                    GTypeFlags(0));
    const GInterfaceInfo tree_model = { tree_model_init, nullptr, nullptr };
    g_type_add_interface_static(registered, GTK_TYPE_TREE_MODEL, &tree_model);
    const GInterfaceInfo sortable = { tree_sortable_init, nullptr, nullptr };
    g_type_add_interface_static(registered, GTK_TYPE_TREE_SORTABLE, &sortable);
    return registered;
  }();
  return type;
}

} // namespace

Glib::RefPtr<Gtk::TreeModel>
new_row_model(const Gtk::TreeModelColumnRecord& columns,
              std::vector<ShownRow>&& rows)
{
  // The types array has room for exactly row_column_count entries.
  g_assert(columns.size() == row_column_count);
  RowModel* model = self(g_object_new(row_model_type(), nullptr));
  for (int column = 0; column < row_column_count; ++column)
    model->types[column] = columns.types()[column];
  model->rows = std::move(rows);
  // Passing false adopts the reference from g_object_new, so the RefPtr holds the only one.
  return Glib::wrap(GTK_TREE_MODEL(model), false);
}

bool
set_row_mark(const Glib::RefPtr<Gtk::TreeModel>& model,
             const Gtk::TreeModel::iterator& iter,
             RowColumn column,
             bool marked)
{
  // The type check keeps any other model, such as a plain list store, from being cast to RowModel.
  if (!model || !iter ||
      !G_TYPE_CHECK_INSTANCE_TYPE(model->gobj(), row_model_type()))
    return false;
  RowModel* rows = self(model->gobj());
  // row_at returns a const row; the mark is changed in place, and any column other than
  // row_favorite sets the blacklist mark.
  auto* row = const_cast<ShownRow*>(row_at(rows, iter.gobj()));
  if (!row)
    return false;
  (column == row_favorite ? row->favorite : row->blacklisted) = marked;
  // row_changed makes the view redraw the row with its new mark.
  model->row_changed(model->get_path(iter), iter);
  return true;
}

} // namespace quillon
