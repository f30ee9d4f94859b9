// A libjack.so.0 that misbehaves, for the launch tests: its
// jack_client_open hangs, or crashes when QUILLON_TEST_JACK_CRASH is set.

#include <csignal>
#include <cstdlib>
#include <unistd.h>

extern "C" void*
jack_client_open(const char* /*name*/, int /*options*/, int* /*status*/, ...)
{
  if (std::getenv("QUILLON_TEST_JACK_CRASH"))
    std::raise(SIGSEGV);
  for (;;)
    pause();
}

extern "C" int
jack_client_close(void* /*client*/)
{
  return 0;
}
