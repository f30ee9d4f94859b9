#pragma once

#include "common/clock.h"

namespace quillon::test {

/// While it lives, the program's wall clock runs a second ahead of the real
/// one: files a test has just written look old enough for a cache.
struct ClockAhead
{
  ClockAhead()
  {
    wall_clock = [] { return system_wall_clock() + 1000000000LL; };
  }
  ~ClockAhead() { wall_clock = system_wall_clock; }
};

} // namespace quillon::test
