// The preset store and the launch menu built from it.

#include "launch/preset_list.h"

#include "catalogue/cache_file.h"
#include "common/diagnostics.h"
#include "common/lilv_ptr.h"
#include "common/utf8_text.h"
#include "launch/commands.h"
#include "launch/preset_lookup.h"
#include "launch/urid_table.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

namespace quillon {

PresetList::Presets::Presets()
{
  add(label);
  add(uri);
  add(plugin);
}

// The runner reports failures to report_failure and its other changes to update_busy; with no
// cache directory, the host kinds cache gets an empty path.
PresetList::PresetList()
  : list_store(Gtk::ListStore::create(columns))
  , hosts(
      [this](const launch::HostFailure& failure) { report_failure(failure); },
      [this] { update_busy(); })
  , host_kinds(catalogue::cache_directory().empty()
                 ? std::string()
                 : catalogue::cache_directory() + "/hosts")
  , state_path(launch::state_file_path)
{
  // Sorted by label, so the presets appear in the menu alphabetically, whatever order lilv gave
  // them in.
  list_store->set_sort_column(columns.label, Gtk::SORT_ASCENDING);
}

PresetList::~PresetList()
{
  // Both sources capture this, so they are disconnected before the object goes; the menu is
  // deleted here because open_menu owns it, not a parent widget.
  window_watch.disconnect();
  pending_release.disconnect();
  delete open_menu;
  launch::urid_table().clear();
}

void
PresetList::show_presets(const Glib::ustring& tail,
                         const LilvPlugin* plugin,
                         LilvWorld* world,
                         std::optional<std::pair<int, int>> at)
{
  const std::vector<launch::PresetEntry> found =
    launch::find_presets(world, plugin);
  presets_pending = false;
  plugin_name.clear();
  // A null plugin leaves plugin_name empty.
  if (plugin) {
    const NodePtr name(lilv_plugin_get_name(plugin));
    plugin_name = shown_text(name ? lilv_node_as_string(name.get()) : "").raw();
  }
  list_store->clear();
  for (const launch::PresetEntry& preset : found) {
    Gtk::TreeModel::Row row = *list_store->append();
    row.set_value(columns.label, Glib::ustring(preset.label));
    row.set_value(columns.uri, Glib::ustring(preset.uri));
    row.set_value(columns.plugin, plugin);
  }
  popup_preset_menu(tail, world, at);
}

void
PresetList::show_presets_pending(const Glib::ustring& tail,
                                 const Glib::ustring& name,
                                 std::optional<std::pair<int, int>> at)
{
  list_store->clear();
  plugin_name = name.raw();
  presets_pending = true;
  popup_preset_menu(tail, nullptr, at);
}

void
PresetList::popup_preset_menu(const Glib::ustring& tail,
                              LilvWorld* world,
                              std::optional<std::pair<int, int>> at)
{
  // A menu still waiting for its release is replaced: its rows are gone.
  if (open_menu) {
    // The idle release is dropped first, or it would later close a menu that was already deleted.
    pending_release.disconnect();
    delete open_menu;
    open_menu = nullptr;
  }

  // Gtk::manage without a parent does not free the menu; open_menu owns it, and close_menu or the
  // next popup deletes it.
  auto* menu = Gtk::manage(new Gtk::Menu());
  open_menu = menu;
  // Connected ahead of the default handler, so the key is seen before the menu's own handling.
  menu->signal_key_release_event().connect_notify(
    sigc::bind(sigc::mem_fun(*this, &PresetList::on_menu_key_release), menu),
    false);
  menu->signal_deactivate().connect(
    sigc::bind(sigc::mem_fun(*this, &PresetList::on_menu_deactivate), menu));

  auto* default_item = Gtk::manage(new Gtk::MenuItem(_("Default"), true));
  default_item->signal_activate().connect(
    sigc::bind(
      sigc::mem_fun(*this, &PresetList::on_default_activate), menu, tail),
    false);
  menu->append(*default_item);

  if (presets_pending) {
    menu->append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
    auto* waiting =
      Gtk::manage(new Gtk::MenuItem(_("Loading presets…"), false));
    waiting->set_sensitive(false);
    menu->append(*waiting);
  } else if (!list_store->children().empty()) {
    menu->append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
    for (const Gtk::TreeIter& row : list_store->children()) {
      // Labels are shown as they are: an underscore is no access key.
      auto* item =
        Gtk::manage(new Gtk::MenuItem(row->get_value(columns.label), false));
      // Each item binds its row iterator; the rows stay in the store until close_menu clears it,
      // and on_menu_deactivate defers that until the item's handler has run.
      item->signal_activate().connect(
        sigc::bind(sigc::mem_fun(*this, &PresetList::on_preset_activate),
                   menu,
                   tail,
                   world,
                   row));
      menu->append(*item);
    }
  }

  menu->show_all();
  if (at) {
    menu->popup(
      [at](int& x, int& y, bool& push_in) {
        // The point becomes the menu's top-left corner.
        x = at->first;
        y = at->second;
        // Kept on the screen.
        push_in = true;
      },
      0,
      gtk_get_current_event_time());
  } else {
    // With no point given, GTK places the menu at the pointer.
    menu->popup(0, gtk_get_current_event_time());
  }
}

void
PresetList::on_default_activate(Gtk::Menu* menu, const Glib::ustring& tail)
{
  // Every launch clears the plugin selection before it starts.
  unselect_plugin();
  // An empty preset label takes the Default path through launch.
  launch(tail.raw(), plugin_name, {});
  close_menu(menu);
}

void
PresetList::on_menu_key_release(GdkEventKey* event, Gtk::Menu* menu)
{
  if (event->keyval == GDK_KEY_Escape)
    close_menu(menu);
}

void
PresetList::on_menu_deactivate(Gtk::Menu* menu)
{
  // GTK pops the menu down before it activates the chosen item, so the
  // release waits for the main loop to be idle again.
  if (menu != open_menu || pending_release.connected())
    return;
  // A stale menu or a release already queued was ignored above. Inside, the connection is cleared
  // before close_menu so that close_menu's disconnect does not act on the running source, and
  // returning false ends the source.
  pending_release = Glib::signal_idle().connect([this, menu]() {
    pending_release = sigc::connection();
    close_menu(menu);
    return false;
  });
}

void
PresetList::unselect_plugin()
{
  // There is no selection until set_selection has been called.
  if (!selection)
    return;
  if (const Gtk::TreeModel::iterator selected = selection->get_selected())
    selection->unselect(selected);
}

void
PresetList::close_menu(Gtk::Menu* menu)
{
  // The store is emptied on every call, but only the current menu is deleted, so a repeat call for
  // a menu already released does nothing more.
  list_store->clear();
  if (!menu || menu != open_menu)
    return;
  pending_release.disconnect();
  open_menu = nullptr;
  delete menu;
}

} // namespace quillon
