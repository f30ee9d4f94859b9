#pragma once

#include "common/clock.h"

#include <chrono>

namespace quillon::test {

/// While it lives, the program's wall clock runs `ahead` of the real one:
/// files a test has just written look that old to the catalogue cache.
class ClockAhead
{
public:
  explicit ClockAhead(std::chrono::milliseconds ahead);
  ~ClockAhead();
  ClockAhead(const ClockAhead&) = delete;
  ClockAhead& operator=(const ClockAhead&) = delete;

private:
  WallClock before;
};

} // namespace quillon::test
