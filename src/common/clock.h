#pragma once

// The wall clock that the rules depending on the time of day read: the
// catalogue cache's key takes a file changed moments ago for one that may
// change again unseen. Tests set a clock of their own rather than wait.

namespace quillon {

/// Nanoseconds since the epoch.
using WallClock = long long (*)();

/// The system's real-time clock.
long long
system_wall_clock();

/// The clock the program reads: system_wall_clock unless a test set another.
extern WallClock wall_clock;

} // namespace quillon
