#pragma once

// The files a launch leaves in the user's state directory: the log of each
// host's output, and the host chosen in the drop-down.

#include "common/failure.h"
#include "common/posix_io.h"

#include <optional>
#include <string>

namespace quillon::launch {

/// $XDG_STATE_HOME/quillon when XDG_STATE_HOME is an absolute path, else
/// $HOME/.local/state/quillon; empty when neither is known.
std::string
state_directory();

/// How many host logs are kept; older ones are removed at each launch.
constexpr int kept_host_logs = 20;

struct HostLog
{
  /// Open for reading and appending; the host writes through a copy.
  FileDescriptor fd;
  /// Empty for a file with no name (when `directory` cannot be used).
  std::string path;
};

/// A new log file "host-<time>-<number>.log" (mode 0600) in `directory`,
/// made with its parents (0700) when missing. When that fails, an unnamed
/// file in /tmp stands in, so that the host still has somewhere to write.
HostLog
open_host_log(const std::string& directory);

/// Removes all but the newest `keep` host logs of `directory`.
void
prune_host_logs(const std::string& directory, int keep = kept_host_logs);

/// The host chosen at the last run, from the file "host" of `directory`.
std::optional<std::string>
read_chosen_host(const std::string& directory);

/// Keeps `host` for the next run (by a rename: never a part of a file).
Result<>
save_chosen_host(const std::string& directory, const std::string& host);

} // namespace quillon::launch
