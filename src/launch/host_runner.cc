#include "launch/host_runner.h"

#include "catalogue/lv2_path.h"
#include "common/glib_string.h"
#include "common/posix_io.h"
#include "launch/host_files.h"
#include "launch/host_outcome.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <glib/gi18n.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::launch {

struct HostRunner::Job
{
  HostRunner* runner = nullptr;
  std::string host;
  std::string plugin;
  GPid pid = 0;
  gint64 started_us = 0;
  HostLog log;
  off_t read_offset = 0;
  guint follow_source = 0;
  guint child_source = 0;
  guint settle_source = 0;
  bool ended = false;
  bool settled = false;
  bool stopping = false;
  int wait_status = 0;
  FailureCause cause = FailureCause::unknown;
  OutputTail tail;

  ~Job()
  {
    for (const guint source : { follow_source, child_source, settle_source })
      if (source)
        g_source_remove(source);
  }

  /// Reads the new bytes of the log for at most `budget_us` of this turn of
  /// the main loop; false once it is read to its end (or cannot be read).
  bool follow(gint64 budget_us)
  {
    char buffer[65536];
    const gint64 until = g_get_monotonic_time() + budget_us;
    bool read_any = false;
    bool more = true;
    while (more && g_get_monotonic_time() < until) {
      const ssize_t n = pread(log.fd.get(), buffer, sizeof buffer, read_offset);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        more = false;
        break;
      }
      read_offset += n;
      // Passed on to our standard error; a broken one is not our worry.
      (void)write_all(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
      tail.add(buffer, static_cast<std::size_t>(n));
      read_any = true;
    }
    // Words that tell a failed start count until the host has settled.
    if (read_any && !settled && cause == FailureCause::unknown)
      cause = failure_cause(tail.text());
    return more;
  }

  /// The main loop's turn to read the log; once the host has ended and its
  /// log is read, the job is finished.
  static gboolean follow_log(gpointer data);
};

namespace {

/// How long one turn of the main loop may spend reading a log: a host
/// that prints a flood neither waits for us nor holds the window.
constexpr gint64 read_per_turn_us = 30000;
/// How often a running host's log is looked at while it starts, and once
/// it has settled.
constexpr guint follow_interval_ms = 100;
constexpr guint settled_follow_interval_ms = 1000;

/// Runs in the child between fork and exec: only async-signal-safe calls.
void
prepare_child(gpointer /*data*/)
{
  // Its own session: no hang-up or terminal signal meant for us reaches
  // it, it is not ended along with us, and it can be stopped as a group.
  setsid();
}

char**
host_environment(const std::vector<std::string>& changes)
{
  char** environment = g_get_environ();
  const std::string current_dir = taken_string(g_get_current_dir());
  if (const auto path = catalogue::absolute_lv2_path(
        g_environ_getenv(environment, "LV2_PATH"), current_dir))
    environment =
      g_environ_setenv(environment, "LV2_PATH", path->c_str(), TRUE);
  for (const std::string& change : changes) {
    const auto equals = change.find('=');
    if (equals != std::string::npos)
      environment = g_environ_setenv(environment,
                                     change.substr(0, equals).c_str(),
                                     change.c_str() + equals + 1,
                                     TRUE);
  }
  return environment;
}

} // namespace

gboolean
HostRunner::Job::follow_log(gpointer data)
{
  auto* job = static_cast<Job*>(data);
  if (job->follow(read_per_turn_us) || !job->ended)
    return G_SOURCE_CONTINUE;
  job->follow_source = 0;
  job->runner->finish(job);
  return G_SOURCE_REMOVE;
}

HostRunner::HostRunner(FailureHandler failure_handler,
                       ChangeHandler change_handler)
  : on_failure(std::move(failure_handler))
  , on_change(std::move(change_handler))
{
}

HostRunner::~HostRunner()
{
  // Hosts being stopped are not left to ignore it.
  for (const Stopping& pending : stopping) {
    g_source_remove(pending.source);
    kill(-pending.session, SIGKILL);
  }
  // Hosts that still run are no longer watched, but they are still reaped
  // if the main loop runs on, so that none is left a zombie.
  for (const std::unique_ptr<Job>& job : jobs) {
    if (job->ended || !job->child_source)
      continue;
    g_source_remove(job->child_source);
    job->child_source = 0;
    g_child_watch_add(
      job->pid, [](GPid, gint, gpointer) {}, nullptr);
  }
}

void
HostRunner::start(const std::string& command,
                  const std::string& host,
                  const std::string& plugin,
                  const std::vector<std::string>& environment_changes)
{
  auto job = std::make_unique<Job>();
  job->runner = this;
  job->host = host;
  job->plugin = plugin;
  const std::string log_dir = state_directory();
  prune_host_logs(log_dir, kept_host_logs - 1);
  job->log = open_host_log(log_dir);
  if (!job->log.fd) {
    on_failure(
      { host, plugin, -1, std::strerror(errno), FailureCause::unknown, {} });
    return;
  }

  char* argv[] = { const_cast<char*>("/bin/sh"),
                   const_cast<char*>("-c"),
                   const_cast<char*>(command.c_str()),
                   nullptr };
  char** environment = host_environment(environment_changes);
  GError* error = nullptr;
  const gboolean spawned = g_spawn_async_with_pipes_and_fds(
    nullptr,
    argv,
    environment,
    GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL),
    prepare_child,
    nullptr,
    -1,
    job->log.fd.get(),
    job->log.fd.get(),
    nullptr,
    nullptr,
    0,
    &job->pid,
    nullptr,
    nullptr,
    nullptr,
    &error);
  g_strfreev(environment);
  if (!spawned) {
    const std::string reason = error ? error->message : "";
    g_clear_error(&error);
    on_failure(
      { host, plugin, -1, reason, FailureCause::unknown, job->log.path });
    return;
  }
  job->started_us = g_get_monotonic_time();

  Job* watched_job = job.get();
  job->follow_source =
    g_timeout_add(follow_interval_ms, Job::follow_log, watched_job);
  job->settle_source = g_timeout_add(
    static_cast<guint>(waits.settle_ms),
    [](gpointer data) -> gboolean {
      auto* current = static_cast<Job*>(data);
      current->settle_source = 0;
      current->runner->settle(current->pid);
      return G_SOURCE_REMOVE;
    },
    watched_job);
  job->child_source = g_child_watch_add(
    job->pid,
    [](GPid pid, gint wait_status, gpointer data) {
      auto* current = static_cast<Job*>(data);
      g_spawn_close_pid(pid);
      current->child_source = 0;
      current->ended = true;
      current->wait_status = wait_status;
      // What it printed last is in the log already: read it to the end at
      // once, a part each turn of the loop, so that its last words are in
      // the message.
      if (current->follow_source)
        g_source_remove(current->follow_source);
      current->follow_source =
        g_idle_add_full(G_PRIORITY_DEFAULT, Job::follow_log, current, nullptr);
    },
    watched_job);
  jobs.push_back(std::move(job));
}

std::vector<RunningHost>
HostRunner::running() const
{
  std::vector<RunningHost> result;
  for (const std::unique_ptr<Job>& job : jobs)
    if (!job->ended && !job->stopping)
      result.push_back({ job->pid, job->host, job->plugin });
  return result;
}

void
HostRunner::stop(pid_t pid)
{
  for (const std::unique_ptr<Job>& job : jobs) {
    if (job->pid != pid || job->ended || job->stopping)
      continue;
    job->stopping = true;
    job->settled = true;
    // The whole session: the shell that started the host, the host and
    // what it started. A host that ignores SIGTERM is killed later, even
    // when the shell that started it has ended by then.
    kill(-job->pid, SIGTERM);
    stopping.push_back({ this, job->pid, 0 });
    Stopping& pending = stopping.back();
    pending.source = g_timeout_add(
      waits.stop_grace_ms,
      [](gpointer data) -> gboolean {
        auto* current = static_cast<Stopping*>(data);
        kill(-current->session, SIGKILL);
        current->runner->stopping.remove_if(
          [current](const Stopping& entry) { return &entry == current; });
        return G_SOURCE_REMOVE;
      },
      &pending);
    changed();
    return;
  }
}

std::vector<pid_t>
HostRunner::unsettled() const
{
  std::vector<pid_t> result;
  for (const std::unique_ptr<Job>& job : jobs)
    if (!job->ended && !job->settled)
      result.push_back(job->pid);
  return result;
}

void
HostRunner::settle(pid_t pid)
{
  for (const std::unique_ptr<Job>& job : jobs) {
    if (job->pid != pid || job->settled)
      continue;
    job->settled = true;
    // From now on its words are no longer watched for a failed start: what
    // it prints is passed on without hurry, waking us less often.
    if (job->follow_source && !job->ended) {
      g_source_remove(job->follow_source);
      job->follow_source =
        g_timeout_add(settled_follow_interval_ms, Job::follow_log, job.get());
    }
    changed();
  }
}

void
HostRunner::changed() const
{
  if (on_change)
    on_change();
}

void
HostRunner::finish(Job* job)
{
  const long long elapsed_ms =
    (g_get_monotonic_time() - job->started_us) / 1000;
  if (!job->stopping &&
      launch_failed(elapsed_ms, job->wait_status, job->cause)) {
    const std::string output = job->tail.text();
    const FailureCause cause =
      job->cause != FailureCause::unknown ? job->cause : failure_cause(output);
    on_failure({ job->host,
                 job->plugin,
                 job->wait_status,
                 output,
                 cause,
                 job->log.path });
  }
  jobs.remove_if(
    [job](const std::unique_ptr<Job>& owned) { return owned.get() == job; });
  changed();
}

std::string
status_text(int wait_status)
{
  char text[128];
  if (wait_status < 0)
    return _("it could not be started");
  if (WIFSIGNALED(wait_status)) {
    const int number = WTERMSIG(wait_status);
    g_snprintf(
      text, sizeof text, _("signal %d (%s)"), number, g_strsignal(number));
  } else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) > 128 &&
             WEXITSTATUS(wait_status) < 128 + NSIG) {
    // The shell tells a host killed by a signal this way.
    const int number = WEXITSTATUS(wait_status) - 128;
    g_snprintf(text,
               sizeof text,
               _("exit status %d (signal %d, %s)"),
               WEXITSTATUS(wait_status),
               number,
               g_strsignal(number));
  } else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 127) {
    g_snprintf(text, sizeof text, _("exit status 127 (command not found)"));
  } else {
    g_snprintf(
      text, sizeof text, _("exit status %d"), WEXITSTATUS(wait_status));
  }
  return text;
}

} // namespace quillon::launch
