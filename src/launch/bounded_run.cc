#include "launch/bounded_run.h"

#include "common/posix_io.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

namespace quillon::launch {

namespace {

constexpr std::size_t output_limit = 64 * 1024;

/// Runs in the child between fork and exec: only async-signal-safe calls.
void
own_session(gpointer /*data*/)
{
  // Killed as a group on a timeout, helpers it starts included.
  setsid();
}

/// A NULL-terminated copy of `strings` for the spawn functions.
std::vector<char*>
c_strings(const std::vector<std::string>& strings)
{
  std::vector<char*> result;
  result.reserve(strings.size() + 1);
  for (const std::string& text : strings)
    result.push_back(const_cast<char*>(text.c_str()));
  result.push_back(nullptr);
  return result;
}

} // namespace

struct BoundedRun::State
{
  BoundedRun* owner = nullptr;
  Done done;
  RunResult result;
  GPid pid = 0;
  /// The read end of the child's output; the sources below only watch it.
  FileDescriptor output;
  guint output_source = 0;
  guint child_source = 0;
  guint timeout_source = 0;
  guint idle_source = 0;

  ~State()
  {
    for (const guint source :
         { output_source, child_source, timeout_source, idle_source })
      if (source)
        g_source_remove(source);
  }

  /// Reads what the pipe holds now; false at its end or on an error.
  bool read_output()
  {
    char buffer[8192];
    for (;;) {
      const ssize_t n = read_some(output.get(), buffer, sizeof buffer);
      if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      const std::size_t room = output_limit - result.output.size();
      result.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
  }

  /// Hands the result over; the state is gone once this returns.
  void finish()
  {
    Done handler = std::move(done);
    RunResult finished = std::move(result);
    owner->state.reset();
    if (handler)
      handler(finished);
  }
};

BoundedRun::BoundedRun(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment,
                       int timeout_ms,
                       Done done)
  : state(std::make_unique<State>())
{
  state->owner = this;
  state->done = std::move(done);

  std::vector<char*> args = c_strings(argv);
  std::vector<char*> env = c_strings(environment);
  FileDescriptor output;
  GError* error = nullptr;
  // The child's end is closed here once the child has its copies: the
  // pipe then ends when they do.
  if (FileDescriptor child_output; open_pipe(output, child_output)) {
    // Standard error goes where standard output goes.
    state->result.started = g_spawn_async_with_pipes_and_fds(
      nullptr,
      args.data(),
      environment.empty() ? nullptr : env.data(),
      GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL),
      own_session,
      nullptr,
      -1,
      child_output.get(),
      child_output.get(),
      nullptr,
      nullptr,
      0,
      &state->pid,
      nullptr,
      nullptr,
      nullptr,
      &error);
  }
  if (!state->result.started) {
    state->result.output = error ? error->message : "";
    g_clear_error(&error);
    // Reported from the main loop, as every other end is.
    state->idle_source = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* current = static_cast<State*>(data);
        current->idle_source = 0;
        current->finish();
        return G_SOURCE_REMOVE;
      },
      state.get());
    return;
  }
  state->output = std::move(output);
  (void)fcntl(state->output.get(), F_SETFL, O_NONBLOCK);
  state->output_source = g_unix_fd_add(
    state->output.get(),
    GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
    [](gint, GIOCondition, gpointer data) -> gboolean {
      auto* current = static_cast<State*>(data);
      if (current->read_output())
        return G_SOURCE_CONTINUE;
      current->output_source = 0;
      return G_SOURCE_REMOVE;
    },
    state.get());
  state->child_source = g_child_watch_add(
    state->pid,
    [](GPid pid, gint wait_status, gpointer data) {
      auto* current = static_cast<State*>(data);
      g_spawn_close_pid(pid);
      current->child_source = 0;
      current->result.wait_status = wait_status;
      // What it printed before it ended is in the pipe already; a helper
      // it left behind may hold the pipe open, so nothing waits for its
      // end.
      (void)current->read_output();
      current->finish();
    },
    state.get());
  state->timeout_source = g_timeout_add(
    static_cast<guint>(timeout_ms),
    [](gpointer data) -> gboolean {
      auto* current = static_cast<State*>(data);
      current->timeout_source = 0;
      current->result.timed_out = true;
      kill(-current->pid, SIGKILL);
      return G_SOURCE_REMOVE;
    },
    state.get());
}

BoundedRun::~BoundedRun()
{
  if (!state || !state->child_source)
    return;
  // Still running: it is of no more use, and it is reaped once it ends.
  kill(-state->pid, SIGKILL);
  g_source_remove(state->child_source);
  state->child_source = 0;
  g_child_watch_add(
    state->pid,
    [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); },
    nullptr);
}

std::vector<std::string>
changed_environment(const std::vector<std::string>& changes)
{
  char** environment = g_get_environ();
  for (const std::string& change : changes) {
    const auto equals = change.find('=');
    if (equals == std::string::npos)
      environment = g_environ_unsetenv(environment, change.c_str());
    else
      environment = g_environ_setenv(environment,
                                     change.substr(0, equals).c_str(),
                                     change.c_str() + equals + 1,
                                     TRUE);
  }
  std::vector<std::string> result;
  for (char** entry = environment; *entry; ++entry)
    result.emplace_back(*entry);
  g_strfreev(environment);
  return result;
}

} // namespace quillon::launch
