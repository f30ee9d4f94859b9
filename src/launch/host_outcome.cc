/*
 * Judges how a host ended and keeps the last lines it printed. failure_cause lowercases the output
 * and returns the cause of the first table phrase it contains. launch_failed weighs the elapsed
 * time, the wait status and that cause, and cause_sentence turns a cause into one translated
 * sentence. OutputTail takes raw chunks as they come: add splits them at line feeds and carriage
 * returns, end_line stores a finished line, and text joins the stored lines with the unfinished
 * one.
 */
#include "launch/host_outcome.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <glib/gi18n.h>
#include <sys/wait.h>

namespace quillon::launch {

namespace {

struct CauseWords
{
  FailureCause cause;
  const char* words; ///< in lower case; output is compared without case
};

// The words of jalv 1.6 to 1.10, of libjack and of the dynamic linker.
const CauseWords cause_words[] = {
  { FailureCause::option, "unknown option" },
  { FailureCause::option, "unrecognized option" },
  { FailureCause::option, "invalid option" },
  { FailureCause::option, "cannot parse integer value" },
  { FailureCause::state, "failed to load state" },
  { FailureCause::state, "failed to parse state" },
  { FailureCause::state, "cannot load state" },
  { FailureCause::no_audio, "failed to connect to audio system" },
  { FailureCause::no_audio, "jack server is not running" },
  { FailureCause::no_audio, "cannot connect to jack" },
  { FailureCause::plugin, "failed to instantiate" },
  { FailureCause::plugin, "cannot open shared object file" },
  { FailureCause::plugin, "error while loading shared libraries" },
  { FailureCause::plugin, "failed to open library" },
  { FailureCause::plugin, "failed to find plugin" },
};

} // namespace

FailureCause
failure_cause(const std::string& output)
{
  std::string lower(output);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  // The table's order decides between causes, so output with both an option phrase and a plugin
  // phrase gives option.
  for (const CauseWords& entry : cause_words)
    if (lower.find(entry.words) != std::string::npos)
      return entry.cause;
  return FailureCause::unknown;
}

bool
launch_failed(long long elapsed_ms, int wait_status, FailureCause cause)
{
  // At exactly 15000 ms or later, nothing counts as a failure.
  if (elapsed_ms >= watched_ms)
    return false;
  // A host that exits 0 within the watch with no cause words is no failure, nor is a stopped one.
  return cause != FailureCause::unknown || WIFSIGNALED(wait_status) ||
         (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) != 0);
}

std::string
cause_sentence(FailureCause cause)
{
  switch (cause) {
    case FailureCause::no_audio:
      return _("It found no audio server to play through: start PipeWire or "
               "a JACK server, then start the plugin again.");
    case FailureCause::plugin:
      return _("The plugin itself would not start: it may be damaged, or a "
               "library it needs is missing.");
    case FailureCause::state:
      return _("It could not read the preset it was given.");
    case FailureCause::option:
      return _("It did not understand how it was called: it may be a jalv "
               "version that quillon does not know yet.");
    case FailureCause::unknown:
      break;
  }
  // Unknown gives an empty sentence.
  return {};
}

OutputTail::OutputTail(std::size_t lines_kept, std::size_t line_bytes)
  : max_lines(lines_kept)
  , max_line_bytes(line_bytes)
{
}

void
OutputTail::add(const char* data, std::size_t size)
{
  // Whole runs of text between line ends at a time: a host may print
  // megabytes, of which only the last few lines are kept.
  const char* const end = data + size;
  // The next line feed and carriage return found are kept across turns and searched again only
  // once data has passed them, so a chunk full of one kind is not rescanned for the other at each
  // line.
  const char* next_feed = nullptr;
  const char* next_return = nullptr;
  while (data < end) {
    if (!next_feed || next_feed < data) {
      const void* found = std::memchr(data, '\n', std::size_t(end - data));
      next_feed = found ? static_cast<const char*>(found) : end;
    }
    if (!next_return || next_return < data) {
      const void* found = std::memchr(data, '\r', std::size_t(end - data));
      next_return = found ? static_cast<const char*>(found) : end;
    }
    const char* const stop = std::min(next_feed, next_return);
    const std::size_t length = std::size_t(stop - data);
    // For a limit of 300 with 298 bytes kept and a run of 10, 2 bytes are kept and the ellipsis is
    // added once; room is then 0 for the rest of that line.
    const std::size_t room =
      current.size() < max_line_bytes ? max_line_bytes - current.size() : 0;
    current.append(data, std::min(length, room));
    if (length > room && !current_cut) {
      current += "…";
      current_cut = true;
    }
    // Text left without a line end stays in current and is continued by the next add.
    if (stop == end)
      break;
    end_line();
    // The line end itself is skipped; "\r\n" leaves an empty line between the two, which end_line
    // drops.
    data = stop + 1;
  }
}

void
OutputTail::end_line()
{
  // Progress lines ("\r...") and blank lines would push the words that
  // matter out of the few lines kept.
  if (!current.empty()) {
    lines.push_back(std::move(current));
    // At most max_lines are kept, the oldest dropped first.
    if (lines.size() > max_lines)
      lines.pop_front();
  }
  current.clear();
  current_cut = false;
}

std::string
OutputTail::text() const
{
  std::deque<const std::string*> shown;
  for (const std::string& line : lines)
    shown.push_back(&line);
  // The unfinished line counts toward the limit: with 10 stored and a partial one, the oldest
  // stored line is left out.
  if (!current.empty()) {
    shown.push_back(&current);
    if (shown.size() > max_lines)
      shown.pop_front();
  }
  std::string result;
  for (const std::string* line : shown) {
    // The separator goes only between lines, so there is no final line feed.
    if (!result.empty())
      result += '\n';
    result += *line;
  }
  return result;
}

} // namespace quillon::launch
