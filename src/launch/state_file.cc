// Launching with a preset: its state goes to the state file that the host
// loads.

#include "common/diagnostics.h"
#include "launch/checked_file.h"
#include "launch/commands.h"
#include "launch/preset_list.h"
#include "launch/preset_lookup.h"
#include "launch/state_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <giomm/dataoutputstream.h>
#include <giomm/error.h>
#include <giomm/unixoutputstream.h>
#include <glib/gi18n.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace quillon {

void
PresetList::on_preset_activate(Gtk::Menu* menu,
                               const Glib::ustring& tail,
                               LilvWorld* world,
                               Gtk::TreeIter row)
{
  const Glib::ustring uri = row->get_value(columns.uri);
  const Glib::ustring label = row->get_value(columns.label);
  // Every end of a choice closes the menu, a refused launch included.
  if (!host_chosen() || !write_preset_state(world, uri, label)) {
    close_menu(menu);
    return;
  }
  unselect_plugin();
  launch(tail.raw(), plugin_name, label.raw());
  close_menu(menu);
}

bool
PresetList::write_preset_state(LilvWorld* world,
                               const Glib::ustring& uri,
                               const Glib::ustring& label)
{
  const std::optional<std::string> text =
    launch::preset_state_text(world, uri.raw(), label.raw());
  return text && write_state_file(*text);
}

bool
PresetList::write_state_file(const Glib::ustring& text)
{
  // A fixed path under /tmp: never write through a link, into a FIFO or
  // into another user's file. Truncate only once the file is known ours.
  launch::CheckedFile file =
    launch::open_private_file(state_path, O_WRONLY | O_CREAT);
  if (file.check != launch::FileCheck::usable &&
      state_path == launch::state_file_path) {
    // Another user's state file, say: a private one stands in for it from
    // now on, so that presets still reach the host.
    diagnostic(_("quillon: not using %s: %s\n"),
               state_path.c_str(),
               file.reason.c_str());
    const launch::StandIn stand_in = launch::private_stand_in("state.ttl");
    if (stand_in.path.empty())
      return false;
    // Kept while the program runs: the host reads it after our launch.
    state_path = stand_in.path;
    diagnostic(_("quillon: using %s instead\n"), state_path.c_str());
    file = launch::open_private_file(state_path, O_WRONLY | O_CREAT);
  }
  const char* const path = state_path.c_str();
  if (file.check != launch::FileCheck::usable) {
    diagnostic(_("quillon: not using %s: %s\n"), path, file.reason.c_str());
    return false;
  }
  if (ftruncate(file.fd.get(), 0) != 0) {
    diagnostic(_("quillon: cannot write %s: %s\n"), path, std::strerror(errno));
    return false;
  }
  try {
    const auto stream = Gio::UnixOutputStream::create(file.fd.get(), false);
    const auto data = Gio::DataOutputStream::create(stream);
    data->put_string(launch::state_prefixes + text.raw());
    data->close();
  } catch (const Glib::Error& error) {
    // Raw bytes: the message may hold text the locale cannot convert.
    diagnostic(
      _("quillon: cannot write %s: %s\n"), path, error.what().raw().c_str());
    return false;
  }
  return true;
}

} // namespace quillon
