/*
 * Binds a reference to each private member of an LV2PluginList that tests read or set, so one
 * short-lived object reaches the window's widgets, marks, counts, world state, presets and
 * options. The references alias the window's own members: writes through the peer change the
 * window, and a peer must not outlive it. Members nested in presets (interpreter, its list store,
 * hosts and messages) are bound directly too.
 */
#pragma once

// The tests' one way into the main window's private state: references to
// the members a test reads or sets, made where the window allows it.

#include "app/plugin_list.h"

namespace quillon::test {

class WindowPeer
{
public:
  // Every reference is bound here once and cannot be reseated to another window.
  explicit WindowPeer(LV2PluginList& window)
    : columns(window.columns)
    , class_labels(window.class_labels)
    , favorites(window.favorites)
    , blacklist(window.blacklist)
    , host_combo(window.host_combo)
    , quit_button(window.quit_button)
    , fav_button(window.fav_button)
    , bl_button(window.bl_button)
    , refresh_button(window.refresh_button)
    , search_combo(window.search_combo)
    , tree_view(window.tree_view)
    , tray_menu(window.tray_menu)
    , autostart_item(window.autostart_item)
    , quit_item(window.quit_item)
    , window_x(window.window_x)
    , window_y(window.window_y)
    , valid_count(window.valid_count)
    , invalid_count(window.invalid_count)
    , presets(window.presets)
    , interpreter(window.presets.interpreter)
    , preset_store(window.presets.list_store)
    , hosts(window.presets.hosts)
    , messages(window.presets.messages)
    , tray_tooltip(window.tray_tooltip)
    , status_icon(window.status_icon)
    , list_store(window.list_store)
    , selection(window.selection)
    , skip_search(window.skip_search)
    , world(window.world)
    , world_pending(window.world_pending)
    , catalogue_cached(window.catalogue_cached)
    , catalogue_reused(window.catalogue_reused)
    , save_failure(window.save_failure)
    , fav_changed(window.fav_changed)
    , fav_file(window.fav_file)
    , bl_changed(window.bl_changed)
    , bl_file(window.bl_file)
    , options(window.options)
  {
  }

  LV2PluginList::PlugInfo& columns;
  std::vector<Glib::ustring>& class_labels;
  std::vector<Glib::ustring>& favorites;
  std::vector<Glib::ustring>& blacklist;
  Gtk::ComboBoxText& host_combo;
  Gtk::Button& quit_button;
  Gtk::ToggleButton& fav_button;
  Gtk::ToggleButton& bl_button;
  Gtk::Button& refresh_button;
  Gtk::ComboBoxText& search_combo;
  Gtk::TreeView& tree_view;
  Gtk::Menu& tray_menu;
  Gtk::CheckMenuItem& autostart_item;
  Gtk::MenuItem& quit_item;
  int& window_x;
  int& window_y;
  int& valid_count;
  int& invalid_count;
  // presets is bound whole, and its inner members are also bound separately below.
  PresetList& presets;
  Glib::ustring& interpreter;
  Glib::RefPtr<Gtk::ListStore>& preset_store;
  launch::HostRunner& hosts;
  MessageWindows& messages;
  Glib::ustring& tray_tooltip;
  Glib::RefPtr<Gtk::StatusIcon>& status_icon;
  // The TreeModel handle that plugin_rows iterates with children and resolves with get_path.
  Glib::RefPtr<Gtk::TreeModel>& list_store;
  Glib::RefPtr<Gtk::TreeSelection>& selection;
  bool& skip_search;
  WorldPtr& world;
  // The flag that tests poll to learn when the window has read its world.
  bool& world_pending;
  bool& catalogue_cached;
  std::size_t& catalogue_reused;
  std::unique_ptr<Gtk::MessageDialog>& save_failure;
  bool& fav_changed;
  Glib::ustring& fav_file;
  bool& bl_changed;
  Glib::ustring& bl_file;
  // The last member; a member added to the window that tests need must be bound in the initializer
  // list as well.
  Options& options;
};

/// The peer of a window: `peer(*window).list_store`.
inline WindowPeer
peer(LV2PluginList& window)
{
  // Returned by value; a copy copies the references, so it still points into the same window.
  return WindowPeer(window);
}

} // namespace quillon::test
