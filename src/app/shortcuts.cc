// The window's Control-key shortcuts, taken on the key press wherever the
// focus is, once per press of the key.

#include "app/key_actions.h"
#include "app/plugin_list.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

namespace quillon {

KeyAction
LV2PluginList::key_event_action(const GdkEventKey& event)
{
  const KeyAction action = key_action(event.keyval, event.state);
  if (action != KeyAction::none || event.group == 0 ||
      event.hardware_keycode == 0)
    return action;
  // The key's symbol in the first layout of the keymap, usually the Latin
  // one the letters of the shortcuts come from.
  guint first_layout_keyval = 0;
  if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_default(),
                                           event.hardware_keycode,
                                           GdkModifierType(event.state),
                                           0,
                                           &first_layout_keyval,
                                           nullptr,
                                           nullptr,
                                           nullptr))
    return action;
  return key_action(first_layout_keyval, event.state);
}

bool
LV2PluginList::on_window_key_press(GdkEventKey* event)
{
  // X repeats the press of a held key without releasing it in between.
  const bool repeated = held_keys.press(event->hardware_keycode);
  const KeyAction action = key_event_action(*event);
  if (!is_window_shortcut(action))
    return false;
  if (repeated)
    return true;
  switch (action) {
    case KeyAction::quit:
      on_quit();
      break;
    case KeyAction::refresh:
      on_refresh();
      break;
    case KeyAction::toggle_window:
      systray_action();
      break;
    case KeyAction::focus_search:
      search_combo.get_entry()->grab_focus();
      break;
    default:
      break;
  }
  return true;
}

bool
LV2PluginList::on_window_key_release(GdkEventKey* event)
{
  held_keys.release(event->hardware_keycode);
  return false;
}

bool
LV2PluginList::on_window_focus_out(GdkEventFocus* /*event*/)
{
  // The releases of the keys held now go to the window that has the focus.
  held_keys.clear();
  return false;
}

bool
LV2PluginList::on_search_key_press(GdkEventKey* event)
{
  // Down and Return lead from the field to the list; Alt+Down still opens
  // the class list.
  const bool down =
    event->keyval == GDK_KEY_Down || event->keyval == GDK_KEY_KP_Down;
  const bool enter =
    event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
  if ((!down && !enter) ||
      (event->state & (GDK_MOD1_MASK | GDK_CONTROL_MASK | GDK_SHIFT_MASK)))
    return false;
  tree_view.grab_focus();
  if (!list_store->children().empty()) {
    Gtk::TreeModel::Path first;
    first.push_back(0);
    tree_view.set_cursor(first, *tree_view.get_column(0), false);
  }
  return true;
}

} // namespace quillon
