#include "catalogue/scan_child.h"

#include "catalogue/bundle_load.h"
#include "catalogue/cache_file.h"
#include "catalogue/cached_scan.h"
#include "catalogue/plugin_index.h"
#include "catalogue/record_sources.h"
#include "catalogue/scan_progress.h"
#include "common/diagnostics.h"
#include "common/posix_io.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <optional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillon::catalogue {
namespace {

/// Set in the child's environment: read the catalogue and end.
constexpr const char* scan_variable = "QUILLON_CATALOGUE_SCAN";
/// The search path the parent scans; lilv's own when unset.
constexpr const char* path_variable = "QUILLON_CATALOGUE_SCAN_PATH";
/// The child's descriptors: its progress, the bundles to leave out, and the
/// key of the window's walk (the sources' format).
constexpr int progress_fd = 3;
constexpr int left_out_fd = 4;
constexpr int key_fd = 5;
/// The value of scan_variable for a key that had not settled.
constexpr const char* unsettled = "unsettled";
/// Each run finds one more bundle that stops the reader.
constexpr int most_runs = 8;

/// Paths, each ended by a NUL byte (no path holds one).
std::string
joined_paths(const std::set<std::string>& paths)
{
  std::string bytes;
  for (const std::string& path : paths) {
    bytes += path;
    bytes.push_back('\0');
  }
  return bytes;
}

std::set<std::string>
split_paths(const std::string& bytes)
{
  std::set<std::string> paths;
  std::size_t begin = 0;
  for (std::size_t end = bytes.find('\0'); end != std::string::npos;
       begin = end + 1, end = bytes.find('\0', begin))
    paths.insert(bytes.substr(begin, end - begin));
  return paths;
}

/// Everything the descriptor `fd`, given by the parent, holds; it is
/// closed afterwards.
std::string
take_all(int fd)
{
  const FileDescriptor given(fd);
  std::string bytes;
  read_all(given.get(), bytes);
  return bytes;
}

[[noreturn]] void
scan_here(const char* settled_value)
{
  std::setlocale(LC_ALL, "");
  // The window meets the same cache files and reports them itself.
  silence_diagnostics();
  const std::set<std::string> left_out = split_paths(take_all(left_out_fd));
  const std::string key_bytes = take_all(key_fd);
  std::optional<Fingerprint> print;
  if (const auto sources = parse_sources(key_bytes)) {
    print.emplace();
    print->key = sources->key;
    print->environment = sources->environment;
    for (const BundleSources& bundle : sources->bundles)
      print->bundles.emplace(bundle.path, bundle.digest);
    print->settled = std::string(settled_value) != unsettled;
  }
  const char* search_path = std::getenv(path_variable);
  const auto tell = [](const std::string& record) {
    write_all(progress_fd, record);
  };
  // The reading runs on a thread, as the window's own world load does: its
  // stack is then no larger than the one the window reads on, and what the
  // child read whole the window reads whole too.
  std::size_t reused = 0;
  WorldPtr world;
  // The window makes its entries from the cache.
  Index index;
  index.make_no_entries();
  std::thread reader([&] {
    reused = read_catalogue(
      search_path, print ? &*print : nullptr, left_out, tell, world, index);
  });
  reader.join();
  tell(progress_finished(reused));
  // No exit handlers, and the world is not taken apart (a tenth of a second
  // over the real plugins): the process's memory goes with it.
  (void)world.release();
  _exit(0);
}

/// A file in memory, its descriptor above the ones the child is given.
FileDescriptor
memory_file(const char* name)
{
  const FileDescriptor low(memfd_create(name, MFD_CLOEXEC));
  if (!low)
    return FileDescriptor();
  return FileDescriptor(fcntl(low.get(), F_DUPFD_CLOEXEC, 10));
}

struct ChildRun
{
  bool ended_well = false;
  std::string progress;
};

/// A new memory file holding `bytes`, read from its start.
FileDescriptor
memory_file_of(const char* name, const std::string& bytes)
{
  FileDescriptor file = memory_file(name);
  if (!file || !write_all(file.get(), bytes) ||
      lseek(file.get(), 0, SEEK_SET) != 0)
    return FileDescriptor();
  return file;
}

ChildRun
run_child(const char* search_path,
          const Fingerprint& print,
          const std::set<std::string>& left_out)
{
  RecordSources key;
  key.key = print.key;
  key.environment = print.environment;
  for (const auto& [path, digest] : print.bundles)
    key.bundles.push_back({ path, digest, {} });
  const FileDescriptor progress = memory_file("quillon-scan-progress");
  const FileDescriptor listed =
    memory_file_of("quillon-scan-left-out", joined_paths(left_out));
  const FileDescriptor walked =
    memory_file_of("quillon-scan-key", encode_sources(key));
  if (!progress || !listed || !walked)
    return {};
  char** environment = g_get_environ();
  environment = g_environ_setenv(
    environment, scan_variable, print.settled ? "settled" : unsettled, TRUE);
  environment =
    search_path
      ? g_environ_setenv(environment, path_variable, search_path, TRUE)
      : g_environ_unsetenv(environment, path_variable);
  char program[] = "/proc/self/exe";
  char* arguments[] = { program, nullptr };
  const pid_t child = fork();
  if (child == 0) {
    // Only calls that are safe between fork and exec in a process of
    // several threads.
    if (dup2(progress.get(), progress_fd) < 0 ||
        dup2(listed.get(), left_out_fd) < 0 || dup2(walked.get(), key_fd) < 0)
      _exit(127);
    execve(program, arguments, environment);
    _exit(127);
  }
  g_strfreev(environment);
  if (child < 0)
    return {};
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR)
      return {};
  ChildRun run;
  run.ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (lseek(progress.get(), 0, SEEK_SET) == 0)
    read_all(progress.get(), run.progress);
  return run;
}

} // namespace

std::size_t
read_catalogue(const char* search_path,
               const Fingerprint* print,
               const std::set<std::string>& left_out,
               const std::function<void(const std::string&)>& tell,
               WorldPtr& world,
               Index& index)
{
  CachedScan scan =
    print ? CachedScan(search_path, *print) : CachedScan(search_path, nullptr);
  // A cache of these very bundles needs nothing more; reading it also
  // finds the records of the bundles as they were before a change.
  if (scan.read())
    return 0;
  world =
    load_bundles(scan.searched(), left_out, [&](const std::string& bundle) {
      tell(bundle.empty() ? progress_vocabularies() : progress_bundle(bundle));
    });
  const LilvPlugins* plugins = lilv_world_get_all_plugins(world.get());
  return scan.build(
    index, world.get(), plugins, [&](const std::vector<std::string>& bundles) {
      tell(progress_plugin(bundles));
    });
}

void
run_catalogue_scan_if_asked()
{
  const char* asked = std::getenv(scan_variable);
  if (!asked)
    return;
  const std::string settled_value = asked;
  unsetenv(scan_variable);
  scan_here(settled_value.c_str());
}

ChildScan
read_in_child(const char* search_path,
              const Fingerprint& print,
              std::set<std::string> left_out)
{
  ChildScan scan;
  scan.left_out = std::move(left_out);
  for (int run = 0; run < most_runs; ++run) {
    const ChildRun child = run_child(search_path, print, scan.left_out);
    const ScanProgress progress = parse_progress(child.progress);
    if (child.ended_well && progress.reused) {
      scan.finished = true;
      scan.reused = *progress.reused;
      return scan;
    }
    // What the child was reading when it died is left out; a death
    // elsewhere, or at a bundle left out already, ends the tries.
    bool found = false;
    for (const std::string& bundle : progress.reading)
      if (!bundle.empty() && scan.left_out.insert(bundle).second) {
        scan.found.push_back(bundle);
        found = true;
      }
    if (!found)
      break;
  }
  return scan;
}

} // namespace quillon::catalogue
