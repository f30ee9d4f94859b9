/*
 * Maps a key value and modifier state to an action and tells which actions the window takes on the
 * press. HeldKeys marks repeated presses of a held key by its code until release or clear.
 */
#include "app/key_actions.h"

namespace quillon {

KeyAction
key_action(unsigned keyval, unsigned state)
{
  if (keyval == keys::return_key || keyval == keys::space)
    return KeyAction::launch_menu;
  if (!(state & keys::control_mask))
    return KeyAction::none;
  // Bit 0x20 cleared: the lower-case letter reads as its capital.
  switch (keyval & ~0x20u) {
    case 'C':
      return KeyAction::copy_uri;
    case 'F':
      return KeyAction::focus_search;
    case 'Q':
      return KeyAction::quit;
    case 'R':
      return KeyAction::refresh;
    case 'W':
      return KeyAction::toggle_window;
    default:
      return KeyAction::none;
  }
}

bool
is_window_shortcut(KeyAction action)
{
  return action == KeyAction::quit || action == KeyAction::refresh ||
         action == KeyAction::toggle_window ||
         action == KeyAction::focus_search;
}

bool
HeldKeys::press(unsigned keycode)
{
  if (keycode == 0)
    return false;
  // insert reports false in second when the code is already held, so a second press with no
  // release between reads as a repeat.
  return !held.insert(keycode).second;
}

void
HeldKeys::release(unsigned keycode)
{
  held.erase(keycode);
}

} // namespace quillon
