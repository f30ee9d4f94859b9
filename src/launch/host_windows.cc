/*
 * Decides whether a started host shows a window yet by scanning the X display behind GDK.
 * host_window_shown lists the top-level windows (the manager's client list, else the root's
 * children). It reads each window's _NET_WM_PID through window_pid and matches that process
 * against the host's session. X errors raised while windows vanish mid-scan are trapped around the
 * whole loop.
 */
#include "launch/host_windows.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <unistd.h>
#include <vector>

namespace quillon::launch {

namespace {

/// The windows the window manager manages, or the root's children when no
/// manager keeps the list.
std::vector<Window>
top_level_windows(Display* display, Window root)
{
  std::vector<Window> result;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // With only_if_exists set, a display where the atom was never interned yields 0, and the client
  // list is skipped.
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", True);
  // The length is counted in 32-bit units, so at most 4096 windows are read.
  if (client_list &&
      XGetWindowProperty(display,
                         root,
                         client_list,
                         0,
                         4096,
                         False,
                         XA_WINDOW,
                         &type,
                         &format,
                         &count,
                         &after,
                         &data) == Success &&
      data && format == 32) {
    // Xlib hands back format-32 data as an array of long, which has the width of Window.
    const auto* windows = reinterpret_cast<const Window*>(data);
    result.assign(windows, windows + count);
  }
  if (data)
    XFree(data);
  if (!result.empty())
    return result;
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int child_count = 0;
  // Reached only when the client list is absent or empty.
  if (XQueryTree(
        display, root, &root_return, &parent, &children, &child_count) &&
      children) {
    result.assign(children, children + child_count);
    XFree(children);
  }
  return result;
}

/// The process of a window, or 0.
pid_t
window_pid(Display* display, Window window, Atom wm_pid)
{
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  if (XGetWindowProperty(display,
                         window,
                         wm_pid,
                         0,
                         1,
                         False,
                         XA_CARDINAL,
                         &type,
                         &format,
                         &count,
                         &after,
                         &data) == Success &&
      data && format == 32 && count == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
  if (data)
    XFree(data);
  return pid;
}

} // namespace

bool
host_window_shown(pid_t session)
{
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (!gdk_display)
    return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const Atom wm_pid = XInternAtom(display, "_NET_WM_PID", True);
  // Without the atom on the display, no window can carry a PID to match.
  if (!wm_pid)
    return false;
  // A window that goes away between the listing and the reading of its
  // property is not an error worth a message.
  gdk_error_trap_push();
  bool shown = false;
  for (const Window window :
       top_level_windows(display, DefaultRootWindow(display))) {
    const pid_t pid = window_pid(display, window, wm_pid);
    // pid > 0 drops windows whose PID could not be read; getsid also matches a window opened by
    // another process of the host's session.
    if (pid > 0 && (pid == session || getsid(pid) == session)) {
      shown = true;
      break;
    }
  }
  gdk_error_trap_pop();
  return shown;
}

} // namespace quillon::launch
