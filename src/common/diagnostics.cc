/*
 * Prints printf-style diagnostics to standard error, unless a process-wide flag, set once and
 * never cleared, silences them.
 */
#include "common/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace quillon {
namespace {

bool silenced = false;

} // namespace

void
silence_diagnostics()
{
  silenced = true;
}

void
diagnostic(const char* format, ...)
{
  if (silenced)
    return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

} // namespace quillon
