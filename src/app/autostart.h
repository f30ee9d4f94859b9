#pragma once

// Starting with the desktop session, as the XDG autostart convention has
// it: an entry "<id>.desktop" in $XDG_CONFIG_HOME/autostart (~/.config by
// default) that the session starts at login, here with the window hidden
// in the tray.

#include "common/failure.h"

#include <string>

namespace quillon::autostart {

/// Where the entry lies for the configuration directory `config_dir`.
std::string
entry_path(const std::string& config_dir);

/// The entry's text: the program started in the tray ("quillon -s").
std::string
entry_text();

/// Whether the session starts the program: the entry is there and neither
/// hidden nor turned off, as the convention and GNOME read it.
bool
enabled(const std::string& path);

/// Writes the entry (whole, or not at all) or removes it.
Result<>
set_enabled(const std::string& path, bool on);

} // namespace quillon::autostart
