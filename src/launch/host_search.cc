/*
 * Builds the shell pipeline that writes the jalv-family hosts found in PATH to a list file, and
 * reads that file's text back into a HostList with one entry made active. host_for_presets picks
 * its advice from those same entries.
 */
#include "launch/host_search.h"

#include "launch/commands.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace quillon::launch {

const char* const host_list_path = "/tmp/jalv.interpreter";

std::string
host_search_command(const std::string& list_path)
{
  // Splits PATH at colons, lists every directory, keeps the names containing "jalv", and turns an
  // exact "jalv" line into "jalv -s", one command per line.
  return "echo $PATH | tr ':' '\n' | xargs ls  | grep jalv | gawk '{if ($0 == "
         "\"jalv\") {print \"jalv -s\"} else {print $0}}' >" +
         shell_path(list_path);
}

namespace {

/// The hosts made active when they are found, best first.
const char* const preferred_hosts[] = { "jalv.gtk", "jalv.gtk3", "jalv.gtkmm",
                                        "jalv.qt6", "jalv.qt5",  "jalv -s" };

} // namespace

HostList
parse_host_list(const std::string& text, const std::string& remembered)
{
  HostList hosts;
  std::unordered_set<std::string> seen;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;

    if (line == "quillon")
      continue;
    // insert() reports false for a repeat, so only the first occurrence keeps its place.
    if (!seen.insert(line).second)
      continue;
    hosts.entries.push_back(std::move(line));
  }

  if (hosts.entries.empty())
    return hosts;
  hosts.active = 0;
  const auto chosen =
    std::find(hosts.entries.begin(), hosts.entries.end(), remembered);
  // An empty remembered never selects, even when the text held an empty line.
  if (!remembered.empty() && chosen != hosts.entries.end()) {
    hosts.active =
      static_cast<int>(std::distance(hosts.entries.begin(), chosen));
    return hosts;
  }
  // Example: entries jalv.qt5, jalv -s, jalv.gtk3 with nothing remembered: jalv.gtk is absent,
  // jalv.gtk3 comes next and is found, so active becomes 2.
  for (const char* const preferred : preferred_hosts) {
    const auto found =
      std::find(hosts.entries.begin(), hosts.entries.end(), preferred);
    if (found != hosts.entries.end()) {
      hosts.active =
        static_cast<int>(std::distance(hosts.entries.begin(), found));
      break;
    }
  }
  return hosts;
}

std::string
host_for_presets(const std::vector<std::string>& entries,
                 const std::string& current)
{
  for (const char* const host : { "jalv.gtk", "jalv.gtk3", "jalv -s" })
    if (host != current &&
        std::find(entries.begin(), entries.end(), host) != entries.end())
      return host;
  return {};
}

} // namespace quillon::launch
