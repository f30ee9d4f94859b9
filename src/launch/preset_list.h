#pragma once

#include "launch/audio_server.h"
#include "launch/bounded_run.h"
#include "launch/host_kind.h"
#include "launch/host_runner.h"
#include "launch/message_windows.h"

#include <functional>
#include <gdk/gdk.h>
#include <glibmm/ustring.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/treemodel.h>
#include <gtkmm/treeselection.h>
#include <lilv/lilv.h>
#include <list>
#include <memory>
#include <optional>
#include <sigc++/connection.h>
#include <string>
#include <utility>
#include <vector>

namespace quillon {

namespace test {
class WindowPeer;
}

/// The presets of the plugin whose launch menu is open, the chosen host
/// command, and the launch menu's handlers.
class PresetList
{
public:
  class Presets : public Gtk::TreeModelColumnRecord
  {
  public:
    Presets();

    Gtk::TreeModelColumn<Glib::ustring> label;
    Gtk::TreeModelColumn<Glib::ustring> uri;
    Gtk::TreeModelColumn<const LilvPlugin*> plugin;
  };

  PresetList();
  ~PresetList();
  PresetList(const PresetList&) = delete;
  PresetList& operator=(const PresetList&) = delete;

  /// Fills the store with the labelled presets of `plugin` and pops up the
  /// launch menu.
  /// `at`, a point of the screen, places the menu; without it, it opens at
  /// the pointer.
  void show_presets(const Glib::ustring& tail,
                    const LilvPlugin* plugin,
                    LilvWorld* world,
                    std::optional<std::pair<int, int>> at = std::nullopt);
  /// Pops up the launch menu of a plugin whose presets are not known yet,
  /// while the bundles are still being read: "Default" works, and an
  /// insensitive item says that the presets are on their way.
  void show_presets_pending(const Glib::ustring& tail,
                            const Glib::ustring& name,
                            std::optional<std::pair<int, int>> at);
  /// True while a menu of show_presets_pending() is open.
  bool waiting_for_presets() const { return open_menu && presets_pending; }
  /// Builds the launch menu ("Default", then the presets) and pops it up.
  void popup_preset_menu(const Glib::ustring& tail,
                         LilvWorld* world,
                         std::optional<std::pair<int, int>> at = std::nullopt);

  void on_default_activate(Gtk::Menu* menu, const Glib::ustring& tail);
  void on_menu_key_release(GdkEventKey* event, Gtk::Menu* menu);
  void on_preset_activate(Gtk::Menu* menu,
                          const Glib::ustring& tail,
                          LilvWorld* world,
                          Gtk::TreeIter row);
  /// Writes the state file from `text`; false when it could not be written.
  /// The fixed path is used while it is a file of our own; once it is
  /// refused, a private stand-in is used for the rest of the run.
  bool write_state_file(const Glib::ustring& text);
  /// The path handed to the host with "-l".
  const std::string& state_file() const { return state_path; }

  /// The host command that starts the plugins: the host drop-down's text.
  void set_interpreter(const Glib::ustring& host) { interpreter = host; }
  /// The hosts of the drop-down, to name one that loads presets.
  void set_hosts(std::vector<std::string> found)
  {
    hosts_found = std::move(found);
  }
  /// Told whether the pointer should show that a launch is under way: from
  /// the choice until the host's first window is up, it failed, or the
  /// settling time is over.
  void set_busy_handler(std::function<void(bool)> handler)
  {
    busy_handler = std::move(handler);
  }

  /// The hosts started from here that still run.
  std::vector<launch::RunningHost> running_hosts() const
  {
    return hosts.running();
  }
  /// Ends a host that was started from here.
  void stop_host(pid_t pid) { hosts.stop(pid); }
  /// The plugin list's selection, which every launch clears.
  void set_selection(const Glib::RefPtr<Gtk::TreeSelection>& plugins)
  {
    selection = plugins;
  }

private:
  friend class test::WindowPeer;

  Presets columns;
  Glib::RefPtr<Gtk::ListStore> list_store;
  Glib::ustring interpreter;
  Glib::RefPtr<Gtk::TreeSelection> selection;

  /// The started hosts that are watched, and the windows of failed ones.
  launch::HostRunner hosts;
  MessageWindows messages;
  std::vector<std::string> hosts_found;
  std::function<void(bool)> busy_handler;
  bool busy = false;
  /// The open menu was made before the presets could be known.
  bool presets_pending = false;
  /// Looks for the first windows of hosts that have not settled.
  sigc::connection window_watch;
  /// What was learnt of each host program's way to take a state.
  launch::HostKindCache host_kinds;

  /// A launch whose checks are under way: the audio server, and for a
  /// preset how the host takes it.
  struct Launch
  {
    std::string interpreter;
    std::string tail;
    std::string plugin;
    std::string preset; ///< the preset's label; empty for "Default"
    std::optional<bool> jack_answers;
    std::optional<launch::StateArgument> state_argument;
    std::unique_ptr<launch::BoundedRun> jack_probe;
    std::unique_ptr<launch::BoundedRun> help_probe;
  };
  std::list<std::unique_ptr<Launch>> launches;

  /// Starts the checks of a launch in the chosen host; it goes on in
  /// proceed() once they are done. With no host chosen nothing is run
  /// and the user is told.
  void launch(const std::string& tail,
              const std::string& plugin,
              const std::string& preset);
  /// Learns how the launch's host takes a state, from the cache or from
  /// its help text.
  void learn_state_argument(Launch& request);
  /// Starts the host when the checks allow it, or tells why not.
  void proceed(Launch* request);
  /// What a launch names for the user: the plugin, and its preset.
  static std::string launch_text(const std::string& plugin,
                                 const std::string& preset);
  void report_audio(launch::AudioSetup setup, const std::string& what);
  void report_no_state(const std::string& host, const std::string& what);
  /// Shows the pointer busy while launches are checked or hosts settle.
  void update_busy();
  bool look_for_host_windows();

  /// Has lilv build the preset's state and writes it to the state file.
  bool write_preset_state(LilvWorld* world,
                          const Glib::ustring& uri,
                          const Glib::ustring& label);
  /// True when a host is chosen; otherwise says there is none.
  bool host_chosen();
  void report_failure(const launch::HostFailure& failure);

  void unselect_plugin();
  /// Empties the store and releases the menu: every end of a launch menu.
  void close_menu(Gtk::Menu* menu);
  /// The toolkit popped the menu down: release it once the item that may
  /// have been chosen has run.
  void on_menu_deactivate(Gtk::Menu* menu);

  /// The launch menu that is up or about to be released; owned here.
  Gtk::Menu* open_menu = nullptr;
  sigc::connection pending_release;
  /// The name of the plugin whose menu is open, for the messages.
  std::string plugin_name;
  /// Where the state file is written: the fixed path, or its stand-in.
  std::string state_path;
};

} // namespace quillon
