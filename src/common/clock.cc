/*
 * Gives the system's real-time clock in nanoseconds, the program's default clock.
 */
#include "common/clock.h"

#include <ctime>

namespace quillon {

long long
system_wall_clock()
{
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Widened before multiplying: 2 s and 5 ns give 2000000005.
  return (long long)(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

WallClock wall_clock = system_wall_clock;

} // namespace quillon
