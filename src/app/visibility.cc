// Showing and hiding the window, and the tray menu. The window keeps its
// position across hiding so that it comes back where it was.

#include "app/autostart.h"
#include "app/desktop_hints.h"
#include "app/plugin_list.h"
#include "app/window_toggle.h"
#include "common/diagnostics.h"
#include "common/utf8_text.h"

#include <gdkmm/window.h>
#include <glib/gi18n.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>

namespace quillon {

namespace {

/// Withdrawn or iconified: a window the user minimised counts as hidden.
bool
is_hidden(const Gtk::Window& window)
{
  const Glib::RefPtr<const Gdk::Window> gdk_window = window.get_window();
  if (!gdk_window)
    return true;
  return (gdk_window->get_state() &
          (Gdk::WINDOW_STATE_WITHDRAWN | Gdk::WINDOW_STATE_ICONIFIED)) != 0;
}

} // namespace

void
LV2PluginList::close_window()
{
  hide();
}

void
LV2PluginList::unselect_and_focus()
{
  if (const Gtk::TreeModel::iterator row = selection->get_selected())
    selection->unselect(row);
  tree_view.grab_focus();
}

void
LV2PluginList::systray_action()
{
  const bool hidden = is_hidden(*this);
  // Read only for a shown window: a hidden one is never the active one.
  const bool active =
    !hidden && window_is_active(desktop::manager_says_active(gobj()),
                                property_is_active().get_value());
  switch (toggle_action(hidden, active)) {
    case ToggleAction::show:
      if (options.systray)
        options.systray = false;
      else
        move(window_x, window_y);
      present();
      unselect_and_focus();
      break;
    case ToggleAction::bring_forward:
      bring_forward();
      break;
    case ToggleAction::hide:
      get_window()->get_root_origin(window_x, window_y);
      hide();
      break;
  }
}

void
LV2PluginList::bring_forward()
{
  // The user asked on the desktop they are on: the window comes there,
  // rather than taking them to another.
  if (const auto desktop = desktop_to_move_to(desktop::window_desktop(gobj()),
                                              desktop::current_desktop(gobj())))
    desktop::move_to_desktop(gobj(), *desktop);
  show_window();
}

void
LV2PluginList::show_window()
{
  if (is_hidden(*this)) {
    if (!options.systray && window_x + window_y > 1)
      move(window_x, window_y);
  } else {
    get_window()->get_root_origin(window_x, window_y);
  }
  present();
  unselect_and_focus();
}

void
LV2PluginList::hide_window()
{
  if (is_hidden(*this))
    return;
  get_window()->get_root_origin(window_x, window_y);
  hide();
}

void
LV2PluginList::systray_menu(guint /*button*/, guint32 /*activate_time*/)
{
  fill_tray_hosts();
  show_autostart_state();
  tray_menu.show_all();
  tray_menu.popup(2, gtk_get_current_event_time());
}

void
LV2PluginList::fill_tray_hosts()
{
  for (const auto& item : tray_host_items)
    tray_menu.remove(*item);
  tray_host_items.clear();
  if (tray_separator) {
    tray_menu.remove(*tray_separator);
    tray_separator.reset();
  }
  const std::vector<launch::RunningHost> running = presets.running_hosts();
  if (running.empty())
    return;
  int position = 0;
  for (const launch::RunningHost& host : running) {
    auto item = std::make_unique<Gtk::MenuItem>(
      Glib::ustring::compose("%1 (%2)",
                             valid_text(host.plugin.c_str()),
                             valid_text(host.host.c_str())),
      false);
    item->set_tooltip_text(_("Stop this plugin"));
    item->signal_activate().connect(
      [this, pid = host.pid] { presets.stop_host(pid); });
    tray_menu.insert(*item, position++);
    tray_host_items.push_back(std::move(item));
  }
  tray_separator = std::make_unique<Gtk::SeparatorMenuItem>();
  tray_menu.insert(*tray_separator, position);
}

namespace {

std::string
autostart_path()
{
  return autostart::entry_path(Glib::get_user_config_dir());
}

} // namespace

void
LV2PluginList::show_autostart_state()
{
  // Read each time the menu opens: the user may have changed the entry
  // elsewhere, in the session's own settings say. Setting the state the
  // file has never writes it (on_autostart_toggled()).
  autostart_item.set_active(autostart::enabled(autostart_path()));
}

void
LV2PluginList::on_autostart_toggled()
{
  const std::string path = autostart_path();
  const bool wanted = autostart_item.get_active();
  if (wanted == autostart::enabled(path))
    return;
  if (const Result<> set = autostart::set_enabled(path, wanted); !set)
    diagnostic(
      _("quillon: cannot write %s: %s\n"), path.c_str(), set.reason().c_str());
  show_autostart_state();
}

} // namespace quillon
