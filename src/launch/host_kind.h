#pragma once

// How a host program takes a preset's state, learnt from its help text:
// jalv 1.6 loads it with "-l FILE"; jalv 1.8 and later take it as their one
// positional argument (and 1.10 gave "-l" another meaning); 1.6's Qt and
// gtkmm hosts cannot load one. What was learnt is kept per program file.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillon::launch {

enum class StateArgument
{
  load_option, ///< "-l FILE" before the plugin URI
  positional,  ///< the state file in place of the plugin URI
  none         ///< the host cannot load a state
};

/// What a help text tells: "PLUGIN_STATE" names the positional state;
/// otherwise a "--load" or "-l DIR" option loads one; otherwise the host
/// has no way to load a state.
StateArgument
state_argument_from_help(const std::string& help);

/// The name used in the cache file and diagnostics.
const char*
state_argument_name(StateArgument argument);

/// The program of a host command: its first word ("jalv" of "jalv -s").
std::string
host_program(const std::string& interpreter);

/// The command that shows the program's help: "-h" for the console jalv,
/// whose parser knows no long option, "--help" for the others.
std::vector<std::string>
help_command(const std::string& program_path);

/// A program file as it is now: a change of its size or time is a new
/// program.
struct ProgramStamp
{
  std::string path;
  long long size = 0;
  long long modified_ns = 0;

  bool operator<(const ProgramStamp& other) const;
  bool operator==(const ProgramStamp& other) const
  {
    return !(*this < other) && !(other < *this);
  }
};

/// The stamp of `program` found through PATH (or the path it names);
/// nothing when no such executable is there.
std::optional<ProgramStamp>
stamp_program(const std::string& program);

/// What was learnt of each host program, in a small text file of the cache
/// directory: one program a line, "kind size modified-ns path".
class HostKindCache
{
public:
  explicit HostKindCache(std::string file_path);

  std::optional<StateArgument> find(const ProgramStamp& stamp);
  /// Keeps what was learnt and rewrites the file (by a rename, so that a
  /// reader never sees a part); a file that cannot be written is no loss.
  void store(const ProgramStamp& stamp, StateArgument argument);

  /// The file's text for `entries`, and the entries of a text; lines that
  /// do not parse are left out.
  static std::string format(
    const std::map<ProgramStamp, StateArgument>& entries);
  static std::map<ProgramStamp, StateArgument> parse(const std::string& text);

private:
  void load();

  std::string path;
  bool loaded = false;
  std::map<ProgramStamp, StateArgument> entries;
};

} // namespace quillon::launch
