#pragma once

// The catalogue is read in a child process, this program run again, before
// the window reads the cache that the child made: a bundle whose
// description crashes lilv's Turtle reader then costs that bundle, never
// the window. The child names each bundle and plugin before it reads it;
// when it dies, what it was reading is left out and it runs again.

#include "catalogue/cache_key.h"
#include "catalogue/plugin_index.h"
#include "common/lilv_ptr.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quillon::catalogue {

/// In a process started by read_in_child(): reads the catalogue, writes
/// the cache, and ends. Returns at once in any other process.
void
run_catalogue_scan_if_asked();

/// The child's work, in the calling process: reads the catalogue of
/// `search_path` (null for lilv's own) into `world`, a new world without
/// the bundles `left_out`, and `index`, and writes the cache where that is
/// sound. `print` is the key a walk of the bundles made just before; null
/// walks them now. `tell` receives the progress records (scan_progress.h)
/// before each step. Returns how many plugins kept their cached records.
std::size_t
read_catalogue(const char* search_path,
               const Fingerprint* print,
               const std::set<std::string>& left_out,
               const std::function<void(const std::string&)>& tell,
               WorldPtr& world,
               Index& index);

struct ChildScan
{
  /// The child read every bundle but `left_out` and ended well.
  bool finished = false;
  /// How many plugins kept their cached records in the child's scan.
  std::size_t reused = 0;
  /// The bundles left out: those given, and those found by this scan.
  std::set<std::string> left_out;
  /// The bundles found by this scan to stop the reader.
  std::vector<std::string> found;
};

/// Reads the catalogue of `search_path` (null for lilv's own) in a child
/// process, leaving out `left_out`; `print` is the key the caller's walk
/// made. A child that dies while reading a bundle is run again without it,
/// a few times at most.
ChildScan
read_in_child(const char* search_path,
              const Fingerprint& print,
              std::set<std::string> left_out);

} // namespace quillon::catalogue
