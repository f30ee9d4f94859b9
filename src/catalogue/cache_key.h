#pragma once

// The key of the catalogue cache: everything that could change a row. That
// is the search path and the directories lilv reads bundles from, every file
// and directory under them (path, type, size, modification and change time
// in nanoseconds, inode and device), the files of lilv's libraries and of
// the program, lilv's version, the cache format and the language lilv picks
// translated texts by.

#include "catalogue/row_cache.h"

#include <dirent.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillon::catalogue {

/// The directories of a search path as lilv reads them: split at ':', and
/// each expanded as lilv expands it: "$NAME" (capital letters, digits and
/// '_') by the environment variable, or kept as written when it is unset;
/// "~" before '/' or at the end by $HOME. Empty entries are left out.
std::vector<std::string>
search_directories(const std::string& search_path,
                   const std::function<const char*(const char*)>& environment);

/// The directories to walk when LV2_PATH is unset. lilv's built-in search
/// path is not published, so this covers every place a lilv build for this
/// system may use; walking more than lilv reads only costs a cache miss
/// when one of them changes.
std::string
default_walk_path();

struct KeyInputs
{
  /// The search path as lilv takes it (an empty text when lilv uses its
  /// built-in one).
  std::string search_path;
  /// The directories whose bundles are walked.
  std::vector<std::string> directories;
  /// $LANG, or nothing: lilv chooses among translated names by it.
  std::optional<std::string> lang;
  std::string lilv_version;
  /// lilv's libraries and the program: a new build of either may read the
  /// same bundles otherwise.
  std::vector<std::string> program_files;
};

struct Fingerprint
{
  Digest key{};
  /// What the key holds beside the walk: the format, lilv's version, the
  /// search path, the language and the program files. While it stays, the
  /// records of unchanged bundles stay true.
  Digest environment{};
  /// Each entry right under a walked directory (a bundle, mostly), by its
  /// path: the digest of everything the walk saw in it.
  std::map<std::string, Digest> bundles;
  /// False when some file or directory changed so shortly before the walk
  /// that a change right after it could have kept every time stamp (they
  /// advance in clock ticks): no cache may be written under this key.
  bool settled = true;
};

/// Walks the directories and hashes what decides the rows; the walk's start
/// time is read from wall_clock (common/clock.h). `walk_begun`, when given,
/// is called once the walk's start time is taken: a change that a reader
/// started from it may see happens after that time, and so leaves the key
/// unsettled or different.
Fingerprint
fingerprint(const KeyInputs& inputs,
            const std::function<void()>& walk_begun = {});

/// The entries of `directory` but "." and "..", in name order.
std::vector<std::string>
entry_names(DIR* directory);

/// The paths of the shared objects loaded into this process whose file
/// names start with one of `prefixes`, in load order.
std::vector<std::string>
loaded_libraries(const std::vector<std::string>& prefixes);

} // namespace quillon::catalogue
