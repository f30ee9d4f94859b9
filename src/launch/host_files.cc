/*
 * Manages the per-user state directory: the timestamped host logs and the file that remembers the
 * chosen host. open_host_log creates a uniquely named log, falling back to an unnamed file in
 * /tmp. prune_host_logs removes the oldest logs by sorting their names. read_chosen_host and
 * save_chosen_host keep the host as a single line.
 */
#include "launch/host_files.h"

#include "marks/mark_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon::launch {

namespace {

constexpr const char* chosen_host_file = "host";

bool
is_host_log(const std::string& name)
{
  // Requiring more than nine characters keeps the "host-" prefix and the ".log" suffix from
  // overlapping, so "host-.log" alone is rejected.
  return name.size() > 9 && name.compare(0, 5, "host-") == 0 &&
         name.compare(name.size() - 4, 4, ".log") == 0;
}

} // namespace

std::string
state_directory()
{
  const char* state_home = std::getenv("XDG_STATE_HOME");
  // A relative value is ignored, and an empty result means no state directory.
  if (state_home && state_home[0] == '/')
    return std::string(state_home) + "/quillon";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return std::string(home) + "/.local/state/quillon";
  return {};
}

HostLog
open_host_log(const std::string& directory)
{
  HostLog log;
  if (!directory.empty() &&
      g_mkdir_with_parents(directory.c_str(), 0700) == 0) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Names sort by time; the number tells apart launches of one second.
    for (int number = 1; number < 1000 && !log.fd; ++number) {
      std::string path = directory + "/host-" + stamp + "-" +
                         std::to_string(getpid()) + "-" +
                         std::to_string(number) + ".log";
      log.fd = FileDescriptor(
        open(path.c_str(),
             O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
             0600));
      if (log.fd)
        log.path = std::move(path);
      else if (errno != EEXIST)
        break;
    }
  }
  if (!log.fd)
    log.fd = FileDescriptor(
      open("/tmp", O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600));
  return log;
}

void
prune_host_logs(const std::string& directory, int keep)
{
  std::vector<std::string> logs;
  {
    const Listing dir(opendir(directory.c_str()));
    if (!dir)
      return;
    while (const dirent* entry = readdir(dir.get()))
      if (is_host_log(entry->d_name))
        logs.emplace_back(entry->d_name);
  }
  if (logs.size() <= static_cast<std::size_t>(keep))
    return;
  std::sort(logs.begin(), logs.end());
  // Because names sort oldest first, this keeps only the oldest names to delete: with five logs
  // and keep 3, the first two go.
  logs.resize(logs.size() - static_cast<std::size_t>(keep));
  for (const std::string& name : logs)
    // A log that is already gone is no loss.
    (void)unlink((directory + "/" + name).c_str());
}

std::optional<std::string>
read_chosen_host(const std::string& directory)
{
  if (directory.empty())
    return std::nullopt;
  // No file yet, or one that cannot be read: no host was chosen.
  Result<std::string> text =
    marks::read_file(directory + "/" + chosen_host_file);
  if (!text)
    return std::nullopt;
  const auto end = text->find('\n');
  // When there is no newline, npos takes the whole text.
  return text->substr(0, end);
}

Result<>
save_chosen_host(const std::string& directory, const std::string& host)
{
  if (directory.empty())
    return Failure{ std::strerror(ENOENT) };
  // A newline would split the name, and read_chosen_host keeps only the first line.
  if (host.find('\n') != std::string::npos)
    return Failure{ std::strerror(EINVAL) };
  return marks::replace_file(directory + "/" + chosen_host_file, host + "\n");
}

} // namespace quillon::launch
