/*
 * Works out how a host program takes a preset's state and remembers the answer for each program
 * file. host_program takes the first word of a host command and help_command builds the call that
 * prints its help. stamp_program resolves the program through PATH and records the file's size and
 * modification time in nanoseconds. HostKindCache maps these stamps to a StateArgument: it reads
 * its file once, on the first find or store, and rewrites the whole file at each store. A changed
 * size or time is a different key, so a replaced program is learnt again.
 */
#include "launch/host_kind.h"

#include "common/glib_string.h"
#include "marks/mark_file.h"

#include <glib.h>
#include <sstream>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace quillon::launch {

StateArgument
state_argument_from_help(const std::string& help)
{
  // Checked before the load options, so a help text that shows both gives positional.
  if (help.find("PLUGIN_STATE") != std::string::npos)
    return StateArgument::positional;
  if (help.find("--load") != std::string::npos ||
      help.find("-l DIR") != std::string::npos ||
      help.find("-l FILE") != std::string::npos)
    return StateArgument::load_option;
  return StateArgument::none;
}

const char*
state_argument_name(StateArgument argument)
{
  switch (argument) {
    case StateArgument::load_option:
      return "load-option";
    case StateArgument::positional:
      return "positional";
    case StateArgument::none:
      break;
  }
  // Reached for none and for any value outside the enum.
  return "none";
}

std::string
host_program(const std::string& interpreter)
{
  const auto start = interpreter.find_first_not_of(" \t");
  if (start == std::string::npos)
    return {};
  const auto end = interpreter.find_first_of(" \t", start);
  // For "  jalv -s", start is 2 and end is 6, which gives substr(2, 4) = "jalv". With no blank
  // after the word, npos takes the rest of the string.
  return interpreter.substr(start,
                            end == std::string::npos ? end : end - start);
}

std::vector<std::string>
help_command(const std::string& program_path)
{
  const std::string::size_type slash = program_path.rfind('/');
  const std::string name =
    slash == std::string::npos ? program_path : program_path.substr(slash + 1);
  // "/usr/bin/jalv" gives "-h", while "/usr/bin/jalv.qt" gives "--help": only the exact base name
  // counts.
  return { program_path, name == "jalv" ? "-h" : "--help" };
}

bool
ProgramStamp::operator<(const ProgramStamp& other) const
{
  // Ordered by path, then size, then time; the header's operator== is built on this order.
  return std::tie(path, size, modified_ns) <
         std::tie(other.path, other.size, other.modified_ns);
}

std::optional<ProgramStamp>
stamp_program(const std::string& program)
{
  if (program.empty())
    return std::nullopt;
  const GlibString found(g_find_program_in_path(program.c_str()));
  if (!found)
    return std::nullopt;
  ProgramStamp stamp;
  stamp.path = found.get();
  struct stat status
  {};
  // stat follows links, so a symlink is stamped with its target's size and time but keeps the path
  // that was found; anything that is not a regular file gives nothing.
  if (stat(stamp.path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  stamp.size = status.st_size;
  // For 2 s and 5 ns this gives 2000000005.
  stamp.modified_ns =
    status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
  return stamp;
}

HostKindCache::HostKindCache(std::string file_path)
  : path(std::move(file_path))
{
}

void
HostKindCache::load()
{
  if (loaded)
    return;
  // Set before reading, so a missing or unreadable file is not tried again and leaves the entries
  // empty.
  loaded = true;
  if (const Result<std::string> text = marks::read_file(path))
    entries = parse(*text);
}

std::optional<StateArgument>
HostKindCache::find(const ProgramStamp& stamp)
{
  load();
  const auto found = entries.find(stamp);
  if (found == entries.end())
    return std::nullopt;
  return found->second;
}

void
HostKindCache::store(const ProgramStamp& stamp, StateArgument argument)
{
  load();
  // What was learnt of an earlier file at that path no longer holds.
  for (auto entry = entries.begin(); entry != entries.end();)
    entry =
      entry->first.path == stamp.path ? entries.erase(entry) : std::next(entry);
  // After the erase, each path has at most one entry.
  entries[stamp] = argument;
  // With no file path, what was learnt is kept in memory only.
  if (path.empty())
    return;
  // Only a saving: a cache that cannot be written is learnt again.
  (void)marks::replace_file(path, format(entries));
}

std::string
HostKindCache::format(const std::map<ProgramStamp, StateArgument>& entries)
{
  std::ostringstream text;
  // The classic locale keeps the numbers free of grouping marks, so parse can read them back.
  text.imbue(std::locale::classic());
  for (const auto& [stamp, argument] : entries)
    text << state_argument_name(argument) << ' ' << stamp.size << ' '
         << stamp.modified_ns << ' ' << stamp.path << '\n';
  return text.str();
}

std::map<ProgramStamp, StateArgument>
HostKindCache::parse(const std::string& text)
{
  std::map<ProgramStamp, StateArgument> result;
  std::istringstream lines(text);
  lines.imbue(std::locale::classic());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    std::string name;
    ProgramStamp stamp;
    // For "load-option 5120 42 /usr/bin/jalv", the path is read after one space up to the line's
    // end, so it may hold spaces; a path that is not absolute drops the line.
    if (!(fields >> name >> stamp.size >> stamp.modified_ns) ||
        fields.get() != ' ' || !std::getline(fields, stamp.path) ||
        stamp.path.empty() || stamp.path[0] != '/')
      continue;
    // A line with an unknown kind name is dropped; a later line with the same stamp replaces an
    // earlier one.
    for (const StateArgument argument : { StateArgument::load_option,
                                          StateArgument::positional,
                                          StateArgument::none })
      if (name == state_argument_name(argument))
        result[stamp] = argument;
  }
  return result;
}

} // namespace quillon::launch
