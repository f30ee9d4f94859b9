#pragma once

// Short helper programs run beside the main loop: the JACK probe and a
// host's help text. Each runs in a session of its own, with no input,
// with what it prints collected, and is killed when it outlasts its time.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillon::launch {

struct RunResult
{
  /// False when the program could not be started at all.
  bool started = false;
  /// It was killed because it outlasted its time.
  bool timed_out = false;
  /// As waitpid gives it.
  int wait_status = 0;
  /// Its standard output and standard error together, at most 64 KiB.
  std::string output;
};

class BoundedRun
{
public:
  using Done = std::function<void(const RunResult&)>;

  /// Starts `argv` with the environment `environment` (the current one
  /// when empty). `done` runs once, from the main loop, when the program
  /// has ended and its output is read, or when it was killed after
  /// `timeout_ms`. Never calls `done` from inside this call.
  BoundedRun(const std::vector<std::string>& argv,
             const std::vector<std::string>& environment,
             int timeout_ms,
             Done done);
  /// A run that has not finished is killed and `done` is not called.
  ~BoundedRun();
  BoundedRun(const BoundedRun&) = delete;
  BoundedRun& operator=(const BoundedRun&) = delete;

  bool finished() const { return state == nullptr; }

  struct State;

private:
  std::unique_ptr<State> state;
};

/// The current environment with `changes` ("NAME=value", or "NAME" alone
/// to remove it) applied, as a list for BoundedRun or for a host's start.
std::vector<std::string>
changed_environment(const std::vector<std::string>& changes);

} // namespace quillon::launch
