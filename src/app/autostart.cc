/*
 * Finds, writes, reads and removes the XDG autostart entry. entry_path places it under a
 * configuration directory, set_enabled writes entry_text whole through marks::replace_file or
 * unlinks the file, and enabled reads back what is there.
 */
#include "app/autostart.h"

#include "app/version.h"
#include "marks/mark_file.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace quillon::autostart {

std::string
entry_path(const std::string& config_dir)
{
  return config_dir + "/autostart/" QUILLON_APP_ID ".desktop";
}

std::string
entry_text()
{
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=quillon\n"
         "Comment=List the installed LV2 plugins and start one in a jalv "
         "host\n"
         "Exec=quillon -s\n"
         "Icon=quillon\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool
enabled(const std::string& path)
{
  const Result<std::string> text = marks::read_file(path);
  if (!text)
    return false;
  // Keys of the main group only; a later group may say anything.
  std::istringstream lines(*text);
  // Lines before any group header do not count as the main group, so a Hidden=true there is
  // ignored; a repeated [Desktop Entry] header turns the main group on again.
  bool main_group = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line.front() == '[')
      main_group = line == "[Desktop Entry]";
    else if (main_group && (line == "Hidden=true" ||
                            line == "X-GNOME-Autostart-enabled=false"))
      return false;
  }
  return true;
}

Result<>
set_enabled(const std::string& path, bool on)
{
  if (on)
    return marks::replace_file(path, entry_text());
  // A missing entry already means off, so ENOENT counts as done; any other failure returns
  // strerror's text.
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    return Failure{ std::strerror(errno) };
  return Done{};
}

} // namespace quillon::autostart
