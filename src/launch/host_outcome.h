#pragma once

// Whether a started host failed to start the plugin, and the last lines it
// printed: the rules behind the message a failed launch gets. No toolkit.

#include <cstddef>
#include <deque>
#include <string>

namespace quillon::launch {

/// A host that ends with a failure status or a signal sooner than this
/// after its start failed; later it is taken for a plugin the user closed.
constexpr long long watched_ms = 15000;
/// A host has settled once its first window is up or this time has passed:
/// failure words printed until then tell a failed start.
constexpr long long settle_ms = 10000;

/// Why a host failed, read from its own words.
enum class FailureCause
{
  unknown,
  no_audio, ///< it found no audio server
  plugin,   ///< the plugin would not load or instantiate
  state,    ///< it could not read the state it was given
  option    ///< it did not know an option it was given
};

/// The cause that `output` names, the first found in this order: option,
/// state, no audio, plugin.
FailureCause
failure_cause(const std::string& output);

/// Whether a host that ended `elapsed_ms` after its start with the wait
/// status `wait_status` (as waitpid gives it) counts as a failed launch:
/// a failure status or a signal within the watch, or, within it too, failure
/// words printed before the host settled (`cause`). A host that ends well
/// is a plugin the user closed, however soon.
bool
launch_failed(long long elapsed_ms, int wait_status, FailureCause cause);

/// The one plain sentence a failure message begins with; empty for an
/// unknown cause.
std::string
cause_sentence(FailureCause cause);

/// The last lines of what a host printed, bounded in lines and in bytes
/// per line, however much it prints and whatever bytes it sends.
class OutputTail
{
public:
  explicit OutputTail(std::size_t max_lines = 10,
                      std::size_t max_line_bytes = 300);

  void add(const char* data, std::size_t size);
  /// The kept lines joined by line feeds, without a final one. Empty lines
  /// at the end are left out; a carriage return ends a line too.
  std::string text() const;

private:
  void end_line();

  std::size_t max_lines;
  std::size_t max_line_bytes;
  std::deque<std::string> lines;
  std::string current;
  bool current_cut = false;
};

} // namespace quillon::launch
