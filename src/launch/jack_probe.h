#pragma once

// Whether a JACK server answers, asked through the system's default
// libjack in a child process: a library that hangs or crashes cannot
// take the program down, and no libjack needs to be installed to build or
// run it. The child is this very program, started again with
// jack_probe_variable set; main hands it to run_jack_probe_if_asked first.

#include "launch/bounded_run.h"

#include <functional>
#include <memory>

namespace quillon::launch {

/// Set in the environment of the probing child.
constexpr const char* jack_probe_variable = "QUILLON_JACK_PROBE";

/// How long the probe may take before the server counts as silent.
constexpr int jack_probe_timeout_ms = 1500;

/// In the probing child: probes and ends the process, with status 0 when
/// a server answered, 1 when none did, 2 without libjack. Otherwise
/// returns at once.
void
run_jack_probe_if_asked();

/// Starts the probe; `done` gets whether a server answered, from the main
/// loop. Dropping the result cancels it.
std::unique_ptr<BoundedRun>
start_jack_probe(std::function<void(bool answered)> done);

} // namespace quillon::launch
