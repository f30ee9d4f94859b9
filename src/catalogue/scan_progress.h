#pragma once

// What a catalogue scan in a child process tells its parent as it goes,
// one record per step, each written before the step: when the child dies,
// the last record names what it was reading. Records are a kind letter and
// a payload ended by a NUL byte (no path holds one).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillon::catalogue {

/// Before lilv reads the manifest of the bundle `path`.
std::string
progress_bundle(const std::string& path);
/// Before lilv reads the LV2 vocabularies and plugin classes.
std::string
progress_vocabularies();
/// Before a plugin's description is read from the files of `bundles`.
std::string
progress_plugin(const std::vector<std::string>& bundles);
/// The scan has ended well; `reused` plugins kept their cached records.
std::string
progress_finished(std::size_t reused);

struct ScanProgress
{
  /// The bundles being read when the progress ended: one bundle's
  /// manifest, or the files of one plugin. Empty when the progress ended
  /// elsewhere (the vocabularies, or before any step).
  std::vector<std::string> reading;
  /// Set when the scan ended well.
  std::optional<std::size_t> reused;
};

/// Reads the records `bytes`; a record cut short at the end counts as not
/// written.
ScanProgress
parse_progress(const std::string& bytes);

} // namespace quillon::catalogue
