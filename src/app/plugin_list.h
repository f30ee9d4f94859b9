#pragma once

#include "app/key_actions.h"
#include "app/options.h"
#include "app/window_control.h"
#include "catalogue/plugin_index.h"
#include "catalogue/row_model.h"
#include "common/lilv_ptr.h"
#include "launch/preset_list.h"
#include "marks/mark_file.h"

#include <cstddef>
#include <gdk/gdk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separatormenuitem.h>
#include <gtkmm/statusicon.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/treemodel.h>
#include <gtkmm/treeselection.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>
#include <lilv/lilv.h>
#include <memory>
#include <optional>
#include <set>
#include <sigc++/connection.h>
#include <vector>

namespace quillon {

class ControlFifo;
class GlobalHotKey;

namespace catalogue {
class CachedScan;
class WorldLoad;
}

namespace test {
class WindowPeer;
}

/// The main window and owner of nearly all state: the widgets, the plugin
/// list, the mark lists, the lilv world, the preset list and the options.
/// Its member functions are defined in the folder of their subsystem. The
/// process-wide objects see it only as a WindowControl.
class LV2PluginList
  : public Gtk::Window
  , public WindowControl
{
public:
  /// The column record of the plugin list.
  class PlugInfo : public Gtk::TreeModelColumnRecord
  {
  public:
    PlugInfo();

    Gtk::TreeModelColumn<Glib::ustring> uri;
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<Glib::ustring> tooltip;
    Gtk::TreeModelColumn<const LilvPlugin*> plugin;
    Gtk::TreeModelColumn<bool> favorite;
    Gtk::TreeModelColumn<bool> blacklisted;
    /// Not shown: the position of the row's name in the collation order of
    /// all names, by which a fill orders its rows without collating again.
    Gtk::TreeModelColumn<guint> rank;
  };

  LV2PluginList();
  ~LV2PluginList() override;

  /// Parses the command line and applies it: start hidden, the window's
  /// height, the version banner.
  void apply_command_line(int& argc, char**& argv);

  // Window visibility and tray.
  void systray_action() override;
  void show_window() override;
  void hide_window() override;
  void close_window() override;
  void unselect_and_focus();
  void systray_menu(guint button, guint32 activate_time);
  /// Puts the hosts started from here that still run at the top of the
  /// tray menu, each stopping its host when chosen.
  void fill_tray_hosts();
  /// Ticks "Start at login" as the autostart entry says.
  void show_autostart_state();
  /// Writes or removes the autostart entry as the item was ticked.
  void on_autostart_toggled();

  // The window's shortcuts, wherever the focus is: they act on the press
  // and see the focused widget's own handling only when they pass a key on.
  bool on_window_key_press(GdkEventKey* event);
  bool on_window_key_release(GdkEventKey* event);
  bool on_window_focus_out(GdkEventFocus* event);
  /// Down or Return in the search field: the focus goes to the list's first
  /// row.
  bool on_search_key_press(GdkEventKey* event);

  // Plugin list rows, scan, views and search, class list.
  /// Reads the catalogue: from the cache at once when the bundles are
  /// unchanged (the world follows in on_world_loaded), else from lilv.
  void scan_plugins();
  /// Fills the list, the counts and the tray text from the catalogue.
  void show_catalogue();
  /// The world that a cached scan started reading is ready.
  void on_world_loaded();
  /// Starts lilv reading the bundles on its thread.
  void start_world_load();
  void on_refresh();
  void fill_search();
  /// Tints the search field while its words find nothing in the view.
  void show_search_result();
  void fill_class_list();

  // Marks and their files.
  void on_fav_cell_toggled(const Glib::ustring& path);
  void on_bl_cell_toggled(const Glib::ustring& path);
  void load_fav_list();
  void load_bl_list();
  /// Save a mark list; false (with a diagnostic, and the reason in
  /// `reason` when given) when it was not saved.
  Result<> save_fav_list();
  Result<> save_bl_list();
  /// A message window that names the mark file that could not be saved and
  /// why, and offers to quit without saving or to keep running.
  void tell_failed_save(const Glib::ustring& file, const std::string& reason);
  /// The files that on_quit would write, favourites first, with their
  /// contents. Reads only the lists, their flags and paths, never a widget:
  /// the display-loss handler calls it from inside Xlib.
  std::vector<marks::MarkWrite> changed_mark_lists() const;

  // Launching.
  void find_hosts();
  void on_button_release(GdkEventButton* event);
  bool on_key_release(GdkEventKey* event);
  /// The launch menu of the selected plugin: at the pointer, or at the
  /// selected row when the keyboard opened it.
  void show_launch_menu(bool at_row = false);
  void copy_uri();

  virtual void on_host_changed();
  virtual void on_search_changed();
  virtual void on_fav_toggled();
  virtual void on_bl_toggled();
  virtual void on_quit();

private:
  friend class test::WindowPeer;

  PlugInfo columns;
  /// The message window of the last quit whose save failed, while it is up.
  std::unique_ptr<Gtk::MessageDialog> save_failure;
  std::vector<Glib::ustring> class_labels;
  std::vector<Glib::ustring> favorites;
  std::vector<Glib::ustring> blacklist;
  Gtk::VBox top_box;
  Gtk::HBox button_box;
  Gtk::ComboBoxText host_combo;
  Gtk::ScrolledWindow scroll_window;
  Gtk::Button quit_button;
  Gtk::ToggleButton fav_button;
  Gtk::ToggleButton bl_button;
  Gtk::Button refresh_button;
  Gtk::ComboBoxText search_combo;
  Gtk::TreeView tree_view;
  Gtk::Menu tray_menu;
  Gtk::CheckMenuItem autostart_item;
  Gtk::MenuItem quit_item;
  std::vector<std::unique_ptr<Gtk::MenuItem>> tray_host_items;
  std::unique_ptr<Gtk::SeparatorMenuItem> tray_separator;
  int window_x = -1;
  int window_y = -1;
  int valid_count = 0;
  int invalid_count = 0;
  sigc::connection fav_connection;
  sigc::connection bl_connection;
  PresetList presets;
  Glib::ustring tray_tooltip;
  Glib::RefPtr<Gtk::StatusIcon> status_icon;
  /// The rows shown: a model of new_row_model(), replaced by every fill.
  Glib::RefPtr<Gtk::TreeModel> list_store;
  Glib::RefPtr<Gtk::TreeSelection> selection;
  Glib::ustring search_text;
  /// The folded words of search_text; every fill shows only what has all.
  std::vector<std::string> search_words;
  bool skip_search = false;
  WorldPtr world;
  const LilvPlugins* plugins = nullptr;
  /// lilv reading the bundles of the current catalogue; `world` is null
  /// while `world_pending`.
  std::unique_ptr<catalogue::WorldLoad> world_load;
  bool world_pending = false;
  /// The directories lilv reads the bundles of, and the bundles it leaves
  /// out because their description stopped the reader of a scan; the world
  /// a load replaces, freed on lilv's thread; the start of a load that
  /// waits for the window.
  std::vector<std::string> searched_directories;
  std::set<std::string> unreadable_bundles;
  WorldPtr retired_world;
  sigc::connection world_load_start;
  /// The key of a catalogue taken from the cache, until its world confirms
  /// it.
  std::unique_ptr<catalogue::CachedScan> pending_scan;
  /// Where the launch menu that waits for the presets was opened.
  bool launch_menu_at_row = false;
  GlobalHotKey* hot_key = nullptr;
  ControlFifo* control_fifo = nullptr;
  bool fav_changed = false;
  Glib::ustring fav_file;
  Glib::ustring fav_system_file;
  bool bl_changed = false;
  Glib::ustring bl_file;
  Glib::ustring bl_system_file;
  Options options;

  /// What the rows of the current world are made of.
  catalogue::Index catalogue;
  /// The last scan took the rows from the catalogue cache.
  bool catalogue_cached = false;
  /// How many plugins the last scan after a change did not read again.
  std::size_t catalogue_reused = 0;

  /// The check-box handler of one mark column: flips the row's flag in the
  /// current store and adds or removes the mark.
  void toggle_mark(const Glib::ustring& path,
                   const Gtk::TreeModelColumn<bool>& column,
                   std::vector<Glib::ustring>& marks,
                   bool& changed,
                   const Gtk::ToggleButton& view_button,
                   void (LV2PluginList::*refill_view)());

  /// Which of the two shown names a fill gives its rows.
  enum class RowNames
  {
    scan,
    view
  };

  /// One fill of the plugin list: the rows added go, in name order, into a
  /// new model that commit() puts in the view in place of the old one. The
  /// view never sees a half-filled model, and the old one is freed whole,
  /// not emptied row by row.
  class RowFill
  {
  public:
    RowFill(LV2PluginList& window, RowNames names);
    RowFill(const RowFill&) = delete;
    RowFill& operator=(const RowFill&) = delete;

    void add(const catalogue::PluginEntry& entry,
             bool favorite,
             bool blacklisted);
    void commit();

  private:
    LV2PluginList& window;
    RowNames names;
    std::vector<ShownRow> rows;
  };

  /// Moves the shown window to the current desktop when it is on another,
  /// then raises and focuses it.
  void bring_forward();

  /// The action of a key event. A layout that types no Latin letters gets
  /// the letter of the key in the first layout (Control+Q where a Cyrillic
  /// layout gives "й").
  static KeyAction key_event_action(const GdkEventKey& event);
  /// The keys pressed in the window and not yet released.
  HeldKeys held_keys;

  void set_up_columns();
  /// A width for a check-box column that shows its title and its box.
  int check_column_width(const Glib::ustring& title);
  void pack_widgets();
  void connect_signals();
  /// Fills the list with the named plugins that `passes`.
  template<typename Filter>
  void fill_view(Filter passes);
};

} // namespace quillon
