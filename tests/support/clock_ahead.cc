/*
 * Moves the program's wall clock forward by a chosen span while a ClockAhead lives, and puts back
 * the clock it replaced when destroyed.
 */
#include "support/clock_ahead.h"

namespace quillon::test {

namespace {

long long ahead_ns = 0;

long long
clock_ahead()
{
  return system_wall_clock() + ahead_ns;
}

} // namespace

ClockAhead::ClockAhead(std::chrono::milliseconds ahead)
  : before(wall_clock)
{
  ahead_ns = std::chrono::nanoseconds(ahead).count();
  wall_clock = clock_ahead;
}

ClockAhead::~ClockAhead()
{
  wall_clock = before;
}

} // namespace quillon::test
