#include "launch/jack_probe.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::launch {

namespace {

// The few libjack entry points the probe needs, as jack/jack.h declares
// them; libjack is opened at run time, so it is no build dependency.
using jack_client_open_t = void* (*)(const char*, int, int*, ...);
using jack_client_close_t = int (*)(void*);
using jack_message_function_t = void (*)(void (*)(const char*));
constexpr int jack_no_start_server = 0x01; // JackNoStartServer

void
silent(const char* /*message*/)
{
}

int
probe_jack()
{
  void* library = dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return 2;
  auto open_client =
    reinterpret_cast<jack_client_open_t>(dlsym(library, "jack_client_open"));
  auto close_client =
    reinterpret_cast<jack_client_close_t>(dlsym(library, "jack_client_close"));
  if (!open_client || !close_client)
    return 2;
  for (const char* setter :
       { "jack_set_error_function", "jack_set_info_function" })
    if (auto set =
          reinterpret_cast<jack_message_function_t>(dlsym(library, setter)))
      set(silent);
  int status = 0;
  void* client = open_client("quillon-probe", jack_no_start_server, &status);
  if (!client)
    return 1;
  close_client(client);
  return 0;
}

} // namespace

void
run_jack_probe_if_asked()
{
  if (!std::getenv(jack_probe_variable))
    return;
  // _exit: no exit handlers of the libraries, no leak report of a
  // sanitizer build about what libjack keeps.
  _exit(probe_jack());
}

std::unique_ptr<BoundedRun>
start_jack_probe(std::function<void(bool answered)> done)
{
  return std::make_unique<BoundedRun>(
    std::vector<std::string>{ "/proc/self/exe" },
    changed_environment(
      { std::string(jack_probe_variable) + "=1", "JACK_NO_START_SERVER=1" }),
    jack_probe_timeout_ms,
    [done = std::move(done)](const RunResult& result) {
      done(result.started && !result.timed_out &&
           WIFEXITED(result.wait_status) &&
           WEXITSTATUS(result.wait_status) == 0);
    });
}

} // namespace quillon::launch
