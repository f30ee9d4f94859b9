#pragma once

// Whether a started host shows a window yet: a top-level window on the
// toolkit's display whose process (_NET_WM_PID) is the host or one of the
// processes of its session.

#include <sys/types.h>

namespace quillon::launch {

/// True when a top-level window of a process of the session `session`
/// (the host's process id: each host leads a session of its own) is up.
bool
host_window_shown(pid_t session);

} // namespace quillon::launch
