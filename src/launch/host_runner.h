#pragma once

// Starting hosts and watching them: each launch runs through /bin/sh in a
// session of its own. What it prints goes to a log file of its own, which
// is followed while the program runs (passed on to our standard error, its
// last lines kept): a host never writes into a pipe that ends with us.

#include "launch/host_outcome.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillon::launch {

/// A launch that failed: the host ended too soon or badly.
struct HostFailure
{
  std::string host;    ///< the host command, as chosen
  std::string plugin;  ///< what was launched, for the user
  int wait_status = 0; ///< as waitpid gives it; -1 when it never started
  std::string output;  ///< the last lines the host printed (raw bytes)
  FailureCause cause = FailureCause::unknown;
  std::string log_path; ///< where all it printed is kept; may be empty
};

/// A host that was started and still runs.
struct RunningHost
{
  pid_t pid = 0;
  std::string host;
  std::string plugin;
};

class HostRunner
{
public:
  using FailureHandler = std::function<void(const HostFailure&)>;
  using ChangeHandler = std::function<void()>;

  /// `on_change` runs when a host ends or settles (its first window is up,
  /// or the settling time is over).
  explicit HostRunner(FailureHandler on_failure, ChangeHandler on_change = {});
  /// Stops watching. Hosts still running go on: they are in sessions of
  /// their own and write to their log files. Hosts being stopped are
  /// killed now.
  ~HostRunner();
  HostRunner(const HostRunner&) = delete;
  HostRunner& operator=(const HostRunner&) = delete;

  /// Hands `command` to /bin/sh, without waiting for it. Standard input is
  /// /dev/null; LV2_PATH is given in the absolute form the program read;
  /// `environment_changes` ("NAME=value") are made on top. A host that
  /// cannot be started at all is reported as failed.
  void start(const std::string& command,
             const std::string& host,
             const std::string& plugin,
             const std::vector<std::string>& environment_changes = {});

  /// The hosts that run, in the order of their start; hosts being stopped
  /// are left out.
  std::vector<RunningHost> running() const;
  /// Ends the host `pid` and what it started: SIGTERM, then SIGKILL when it
  /// still runs after the stop grace of the waits. Its end is no failure.
  void stop(pid_t pid);

  /// How long a started host has to settle, and a host asked to stop
  /// before it is killed.
  struct Waits
  {
    long long settle_ms = launch::settle_ms;
    unsigned stop_grace_ms = 3000;
  };
  /// Sets the waits of hosts started or stopped from now on: tests shorten
  /// them rather than wait.
  void set_waits(const Waits& new_waits) { waits = new_waits; }

  /// The hosts that run and have not settled yet.
  std::vector<pid_t> unsettled() const;
  /// The host's first window is up.
  void settle(pid_t pid);

  /// Hosts started and not yet finished with.
  std::size_t watched() const { return jobs.size(); }

  struct Job;

private:
  void finish(Job* job);
  void changed() const;

  /// A session that was asked to end and is killed when its time is up.
  struct Stopping
  {
    HostRunner* runner;
    pid_t session;
    unsigned source;
  };

  FailureHandler on_failure;
  ChangeHandler on_change;
  Waits waits;
  std::list<std::unique_ptr<Job>> jobs;
  std::list<Stopping> stopping;
};

/// A diagnostic text for a wait status: "exit status 1", "signal 11".
std::string
status_text(int wait_status);

} // namespace quillon::launch
