// The favourite and blacklist marks: the check-box handlers that edit the
// two lists, and the files that keep them across runs.

#include "app/plugin_list.h"
#include "common/diagnostics.h"
#include "common/utf8_text.h"
#include "marks/mark_file.h"
#include "marks/mark_set.h"

#include <glib/gi18n.h>
#include <gtkmm/main.h>

namespace quillon {

namespace {

/// Reads a mark list: the user's file, or, when it does not exist, the
/// system's. A file that exists but cannot be read counts as missing.
std::vector<Glib::ustring>
load_marks(const Glib::ustring& user_file, const Glib::ustring& system_file)
{
  for (const Glib::ustring& path : { user_file, system_file }) {
    if (!marks::path_exists(path))
      continue;
    const Result<std::string> bytes = marks::read_file(path);
    if (bytes)
      return marks::parse_marks(*bytes);
    diagnostic(
      _("quillon: cannot read %s: %s\n"), path.c_str(), bytes.reason().c_str());
  }
  return {};
}

Result<>
save_marks(const Glib::ustring& path, const std::vector<Glib::ustring>& marks)
{
  return marks::save_mark_file({ path, marks::format_marks(marks) });
}

} // namespace

void
LV2PluginList::toggle_mark(const Glib::ustring& path,
                           const Gtk::TreeModelColumn<bool>& column,
                           std::vector<Glib::ustring>& marks,
                           bool& changed,
                           const Gtk::ToggleButton& view_button,
                           void (LV2PluginList::*refill_view)())
{
  if (path.empty())
    return;
  const Gtk::TreeModel::iterator row =
    list_store->get_iter(Gtk::TreePath(path));
  if (!row)
    return;
  const Glib::ustring uri = (*row).get_value(columns.uri);
  if (uri.empty())
    return;
  const bool marked = !(*row).get_value(column);
  set_row_mark(list_store,
               row,
               column.index() == columns.favorite.index() ? row_favorite
                                                          : row_blacklisted,
               marked);
  const std::size_t found = marks::find_mark(marks, uri);
  if (marked) {
    if (found != marks.size())
      return;
    marks.push_back(uri);
  } else if (found != marks.size()) {
    marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(found));
  }
  changed = true;
  if (view_button.get_active())
    (this->*refill_view)();
}

void
LV2PluginList::on_fav_cell_toggled(const Glib::ustring& path)
{
  toggle_mark(path,
              columns.favorite,
              favorites,
              fav_changed,
              fav_button,
              &LV2PluginList::on_fav_toggled);
}

void
LV2PluginList::on_bl_cell_toggled(const Glib::ustring& path)
{
  toggle_mark(path,
              columns.blacklisted,
              blacklist,
              bl_changed,
              bl_button,
              &LV2PluginList::on_bl_toggled);
}

void
LV2PluginList::load_fav_list()
{
  const auto loaded = load_marks(fav_file, fav_system_file);
  favorites.insert(favorites.end(), loaded.begin(), loaded.end());
}

void
LV2PluginList::load_bl_list()
{
  const auto loaded = load_marks(bl_file, bl_system_file);
  blacklist.insert(blacklist.end(), loaded.begin(), loaded.end());
}

Result<>
LV2PluginList::save_fav_list()
{
  return save_marks(fav_file, favorites);
}

Result<>
LV2PluginList::save_bl_list()
{
  return save_marks(bl_file, blacklist);
}

std::vector<marks::MarkWrite>
LV2PluginList::changed_mark_lists() const
{
  std::vector<marks::MarkWrite> writes;
  if (fav_changed)
    writes.push_back({ fav_file, marks::format_marks(favorites) });
  if (bl_changed)
    writes.push_back({ bl_file, marks::format_marks(blacklist) });
  return writes;
}

void
LV2PluginList::on_quit()
{
  // A list that cannot be saved keeps the program running with its marks,
  // so that nothing is lost and a later quit can try again; the user is
  // told why, and may quit without saving.
  if (fav_changed) {
    if (const Result<> saved = save_fav_list(); !saved) {
      tell_failed_save(fav_file, saved.reason());
      return;
    }
  }
  if (bl_changed) {
    if (const Result<> saved = save_bl_list(); !saved) {
      tell_failed_save(bl_file, saved.reason());
      return;
    }
  }
  save_failure.reset();
  Gtk::Main::quit();
}

void
LV2PluginList::tell_failed_save(const Glib::ustring& file,
                                const std::string& reason)
{
  // Not modal, and never a nested main loop: the FIFO's "quit" still ends
  // the program while the window is up.
  save_failure =
    std::make_unique<Gtk::MessageDialog>(*this,
                                         _("The marks could not be saved"),
                                         false,
                                         Gtk::MESSAGE_ERROR,
                                         Gtk::BUTTONS_NONE,
                                         false);
  save_failure->set_secondary_text(Glib::ustring::compose(
    _("%1: %2\n\nThe marks are kept while quillon runs. Make room or "
      "fix the file, then quit again to save them."),
    file,
    valid_text(reason.c_str())));
  save_failure->add_button(_("_Quit without saving"), Gtk::RESPONSE_REJECT);
  save_failure->add_button(_("_Keep running"), Gtk::RESPONSE_CANCEL);
  save_failure->set_default_response(Gtk::RESPONSE_CANCEL);
  save_failure->signal_response().connect([this](int response) {
    save_failure->hide();
    // Released after its own signal has returned, unless a later quit has
    // put up another one meanwhile.
    Glib::signal_idle().connect_once([this, shown = save_failure.get()] {
      if (save_failure.get() == shown)
        save_failure.reset();
    });
    if (response == Gtk::RESPONSE_REJECT)
      Gtk::Main::quit();
  });
  save_failure->show();
}

} // namespace quillon
