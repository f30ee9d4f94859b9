/*
 * Encodes each step of a child scan as a kind letter, an optional payload and a NUL byte, and
 * replays such a stream so that only the last step's bundles are in the result. B replaces the
 * list, N and S empty it, each P adds one bundle, and F empties it and sets the reused count.
 */
#include "catalogue/scan_progress.h"

#include <cstdlib>

namespace quillon::catalogue {
namespace {

std::string
record(char kind, const std::string& payload = std::string())
{
  std::string bytes(1, kind);
  bytes += payload;
  bytes.push_back('\0');
  return bytes;
}

} // namespace

std::string
progress_bundle(const std::string& path)
{
  return record('B', path);
}

std::string
progress_vocabularies()
{
  return record('S');
}

std::string
progress_plugin(const std::vector<std::string>& bundles)
{
  // N empties what an earlier step named, so the P records after it form the whole list: bundles a
  // and b give "N\0Pa\0Pb\0", which parses back to {a, b}.
  std::string bytes = record('N');
  for (const std::string& bundle : bundles)
    bytes += record('P', bundle);
  return bytes;
}

std::string
progress_finished(std::size_t reused)
{
  return record('F', std::to_string(reused));
}

ScanProgress
parse_progress(const std::string& bytes)
{
  ScanProgress progress;
  std::size_t begin = 0;
  for (std::size_t end = bytes.find('\0'); end != std::string::npos;
       begin = end + 1, end = bytes.find('\0', begin)) {
    if (end == begin)
      continue;
    const char kind = bytes[begin];
    std::string payload = bytes.substr(begin + 1, end - begin - 1);
    switch (kind) {
      case 'B':
        progress.reading = { std::move(payload) };
        break;
      case 'N':
      case 'S':
        progress.reading.clear();
        break;
      case 'P':
        progress.reading.push_back(std::move(payload));
        break;
      case 'F':
        progress.reading.clear();
        progress.reused = std::strtoull(payload.c_str(), nullptr, 10);
        break;
      default:
        break;
    }
  }
  return progress;
}

} // namespace quillon::catalogue
