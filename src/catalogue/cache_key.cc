#include "catalogue/cache_key.h"

#include "catalogue/row_cache.h"
#include "common/clock.h"
#include "common/posix_io.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <link.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quillon::catalogue {

std::vector<std::string>
search_directories(const std::string& search_path,
                   const std::function<const char*(const char*)>& environment)
{
  const auto variable = [&environment](std::string& out,
                                       const std::string& name) {
    if (const char* value = environment(name.c_str()))
      out += value;
    else
      out += "$" + name;
  };
  std::vector<std::string> directories;
  std::size_t begin = 0;
  while (begin <= search_path.size()) {
    const std::size_t end =
      std::min(search_path.find(':', begin), search_path.size());
    const std::string entry = search_path.substr(begin, end - begin);
    begin = end + 1;
    if (entry.empty())
      continue;
    std::string expanded;
    for (std::size_t i = 0; i < entry.size();) {
      if (entry[i] == '$') {
        std::size_t j = i + 1;
        while (j < entry.size() &&
               (std::isupper(static_cast<unsigned char>(entry[j])) ||
                std::isdigit(static_cast<unsigned char>(entry[j])) ||
                entry[j] == '_'))
          ++j;
        variable(expanded, entry.substr(i + 1, j - i - 1));
        i = j;
      } else if (entry[i] == '~' &&
                 (i + 1 == entry.size() || entry[i + 1] == '/')) {
        variable(expanded, "HOME");
        ++i;
      } else {
        expanded += entry[i++];
      }
    }
    directories.push_back(expanded);
  }
  return directories;
}

std::string
default_walk_path()
{
  std::string path = "~/.lv2";
#ifdef QUILLON_LIBRARY_ARCHITECTURE
  path += ":/usr/lib/" QUILLON_LIBRARY_ARCHITECTURE "/lv2"
          ":/usr/local/lib/" QUILLON_LIBRARY_ARCHITECTURE "/lv2";
#endif
  path += ":/usr/lib/lv2:/usr/local/lib/lv2:/usr/lib64/lv2"
          ":/usr/local/lib64/lv2";
  return path;
}

namespace {

constexpr long long nanoseconds = 1000000000LL;
/// Time stamps advance by clock ticks of a few milliseconds; a file changed
/// within this span before the walk may change again unseen.
constexpr long long settle_span = 100000000LL;

long long
in_nanoseconds(const timespec& time)
{
  return (long long)(time.tv_sec) * nanoseconds + time.tv_nsec;
}

/// What a walk saw, as bytes for a SHA-256: its tags, texts, numbers and
/// file states; and whether every file it saw had settled.
class WalkRecord
{
public:
  explicit WalkRecord(long long start)
    : walk_time(start)
  {
  }

  void tag(char kind) { bytes.push_back(kind); }

  void text(const std::string& value)
  {
    number((long long)(value.size()));
    bytes.append(value);
  }

  void number(long long value)
  {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }

  void digest(const Digest& value)
  {
    bytes.append(reinterpret_cast<const char*>(value.data()), value.size());
  }

  /// One file or directory, or the error that kept it from being seen.
  void status(const struct stat* status, int error)
  {
    if (!status) {
      tag('!');
      number(error);
      return;
    }
    tag('s');
    number(status->st_mode);
    number((long long)(status->st_dev));
    number((long long)(status->st_ino));
    number(status->st_size);
    const long long modified = in_nanoseconds(status->st_mtim);
    const long long changed = in_nanoseconds(status->st_ctim);
    number(modified);
    number(changed);
    // A file system with whole-second time stamps shows no nanoseconds:
    // there a change within the same second or two keeps them.
    const long long span =
      status->st_ctim.tv_nsec == 0 ? 2 * nanoseconds : settle_span;
    if (changed > walk_time - span)
      settled = false;
  }

  std::string bytes;
  bool settled = true;

private:
  long long walk_time;
};

/// Directories deeper than this under a search directory are not walked;
/// no bundle nests anywhere near it, and a loop of links ends.
constexpr int deepest = 24;

using SeenDirectories = std::set<std::pair<dev_t, ino_t>>;

void
walk(WalkRecord& record,
     FileDescriptor fd,
     const std::string& prefix,
     int depth,
     SeenDirectories& seen);

/// The entry `name` of the directory `at` (named `prefix` in the walk) at
/// `depth` below a search directory: its status, and everything below it.
void
walk_entry(WalkRecord& record,
           int at,
           const std::string& name,
           const std::string& prefix,
           int depth,
           SeenDirectories& seen)
{
  const std::string path = prefix + "/" + name;
  record.tag('e');
  record.text(path);
  // lilv follows links, so their targets count; a dangling link counts
  // as itself.
  struct stat status;
  if (fstatat(at, name.c_str(), &status, 0) != 0 &&
      fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    record.status(nullptr, errno);
    return;
  }
  record.status(&status, 0);
  if (!S_ISDIR(status.st_mode) || depth >= deepest ||
      !seen.emplace(status.st_dev, status.st_ino).second)
    return;
  FileDescriptor sub(
    openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!sub) {
    record.tag('?');
    return;
  }
  walk(record, std::move(sub), path, depth + 1, seen);
  record.tag('u');
}

/// Every entry of the directory `fd` in name order, each with its status,
/// and every directory below it.
void
walk(WalkRecord& record,
     FileDescriptor fd,
     const std::string& prefix,
     int depth,
     SeenDirectories& seen)
{
  const Listing directory = list_directory(std::move(fd));
  if (!directory) {
    record.tag('?');
    return;
  }
  for (const auto& name : entry_names(directory.get()))
    walk_entry(record, dirfd(directory.get()), name, prefix, depth, seen);
}

/// One entry right under a walked directory (a bundle, mostly): the digest
/// of everything the walk saw in it.
struct BundleShare
{
  Digest digest{};
  bool settled = true;
};

/// The share of the entry `name` of the directory `at`.
BundleShare
bundle_share(int at,
             const std::string& name,
             long long walk_time,
             SeenDirectories seen)
{
  WalkRecord record(walk_time);
  walk_entry(record, at, name, std::string(), 0, seen);
  return { digest_of(record.bytes), record.settled };
}

/// The shares of the entries `names` of the directory `at`, in their
/// order. The entries are many small directories whose statuses come from
/// the kernel one call at a time, so the shares are taken on every
/// processor.
std::vector<BundleShare>
bundle_shares(int at,
              const std::vector<std::string>& names,
              long long walk_time,
              const SeenDirectories& seen)
{
  std::vector<BundleShare> shares(names.size());
  std::atomic<std::size_t> next{ 0 };
  const auto take = [&] {
    for (std::size_t i = next++; i < names.size(); i = next++)
      shares[i] = bundle_share(at, names[i], walk_time, seen);
  };
  // Threads pay only for a walk of many bundles.
  constexpr std::size_t bundles_per_thread = 256;
  constexpr std::size_t most_helpers = 3;
  const std::size_t processors =
    std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers = std::min(
    { processors - 1, names.size() / bundles_per_thread, most_helpers });
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < helpers; ++i)
    threads.emplace_back(take);
  take();
  for (std::thread& thread : threads)
    thread.join();
  return shares;
}

} // namespace

Fingerprint
fingerprint(const KeyInputs& inputs, const std::function<void()>& walk_begun)
{
  const long long walk_time = wall_clock();
  if (walk_begun)
    walk_begun();
  WalkRecord record(walk_time);
  record.text("quillon catalogue key");
  record.number(cache_format_version);
  record.text(inputs.lilv_version);
  record.text(inputs.search_path);
  record.tag(inputs.lang ? 'l' : 'n');
  record.text(inputs.lang.value_or(""));
  for (const auto& file : inputs.program_files) {
    record.tag('p');
    record.text(file);
    struct stat status;
    if (stat(file.c_str(), &status) == 0)
      record.status(&status, 0);
    else
      record.status(nullptr, errno);
  }
  Fingerprint result;
  result.environment = digest_of(record.bytes);
  SeenDirectories seen;
  for (const auto& directory : inputs.directories) {
    record.tag('d');
    record.text(directory);
    struct stat status;
    FileDescriptor fd(
      open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || fstat(fd.get(), &status) != 0) {
      record.status(nullptr, errno);
      continue;
    }
    record.status(&status, 0);
    seen.emplace(status.st_dev, status.st_ino);
    const Listing listing = list_directory(std::move(fd));
    if (!listing) {
      record.tag('?');
      continue;
    }
    const std::vector<std::string> names = entry_names(listing.get());
    const std::vector<BundleShare> shares =
      bundle_shares(dirfd(listing.get()), names, walk_time, seen);
    for (std::size_t i = 0; i < names.size(); ++i) {
      record.tag('b');
      record.digest(shares[i].digest);
      result.bundles[directory + "/" + names[i]] = shares[i].digest;
      result.settled = result.settled && shares[i].settled;
    }
  }
  result.key = digest_of(record.bytes);
  result.settled = result.settled && record.settled;
  return result;
}

std::vector<std::string>
loaded_libraries(const std::vector<std::string>& prefixes)
{
  struct Search
  {
    const std::vector<std::string>* prefixes;
    std::vector<std::string> found;
  } search{ &prefixes, {} };
  dl_iterate_phdr(
    [](dl_phdr_info* info, size_t, void* data) {
      auto& wanted = *static_cast<Search*>(data);
      if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
      const char* slash = std::strrchr(info->dlpi_name, '/');
      const std::string base(slash ? slash + 1 : info->dlpi_name);
      for (const auto& prefix : *wanted.prefixes)
        if (base.compare(0, prefix.size(), prefix) == 0) {
          wanted.found.emplace_back(info->dlpi_name);
          break;
        }
      return 0;
    },
    &search);
  return search.found;
}

std::vector<std::string>
entry_names(DIR* directory)
{
  std::vector<std::string> names;
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 &&
        std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace quillon::catalogue
