// When a started host counts as a failed launch, and the last lines kept
// of what it printed.

#include "launch/host_outcome.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace quillon::launch {
namespace {

int
exited(int status)
{
  return W_EXITCODE(status, 0);
}

int
signalled(int number)
{
  return W_EXITCODE(0, number);
}

TEST(LaunchFailed, BadEndsAndFailureWordsWhileWatched)
{
  constexpr FailureCause none = FailureCause::unknown;
  // A clean end is a plugin the user closed, however soon.
  EXPECT_FALSE(launch_failed(0, exited(0), none));
  // Within 15 s a failure status, a signal or failure words count.
  for (const int status : { exited(1), exited(127), signalled(11) })
    EXPECT_TRUE(launch_failed(0, status, none)) << status;
  EXPECT_TRUE(launch_failed(watched_ms - 1, exited(139), none));
  EXPECT_TRUE(launch_failed(100, exited(0), FailureCause::option));
  // Later the user closed the plugin, however it ended.
  EXPECT_FALSE(launch_failed(watched_ms, exited(1), FailureCause::plugin));
  EXPECT_FALSE(launch_failed(watched_ms + 60000, signalled(11), none));
}

TEST(FailureCause, ReadFromTheHostsOwnWords)
{
  const std::pair<const char*, FailureCause> cases[] = {
    { "Failed to connect to audio system", FailureCause::no_audio },
    { "jack server is not running or cannot be started",
      FailureCause::no_audio },
    { "Failed to instantiate plugin.", FailureCause::plugin },
    { "lilv_lib_open(): error: Failed to open library /x.so "
      "(libfoo.so.1: cannot open shared object file)",
      FailureCause::plugin },
    { "Failed to load state from /tmp/state.ttl", FailureCause::state },
    { "jalv: unknown option -- 'l'", FailureCause::option },
    { "Unknown option -l", FailureCause::option },
    { "Cannot parse integer value \u201c/tmp/state.ttl\u201d for -l",
      FailureCause::option },
    // An unknown option wins over the crash that follows it.
    { "Unknown option -l\njack server is not running", FailureCause::option },
    { "Plugin: urn:x\nExiting...", FailureCause::unknown },
  };
  for (const auto& [words, cause] : cases)
    EXPECT_EQ(failure_cause(words), cause) << words;
  EXPECT_FALSE(cause_sentence(FailureCause::no_audio).empty());
  EXPECT_TRUE(cause_sentence(FailureCause::unknown).empty());
}

TEST(OutputTail, KeepsTheLastLinesInAnyChunking)
{
  OutputTail tail(3, 100);
  const std::string text = "one\ntwo\nthree\nfour\nfive";
  // Byte by byte gives what one chunk gives.
  for (const char c : text)
    tail.add(&c, 1);
  EXPECT_EQ(tail.text(), "three\nfour\nfive");

  OutputTail whole(3, 100);
  whole.add(text.data(), text.size());
  EXPECT_EQ(whole.text(), "three\nfour\nfive");
  whole.add("\n", 1);
  EXPECT_EQ(whole.text(), "three\nfour\nfive");
}

TEST(OutputTail, BlankAndCarriageReturnLinesDoNotPushWordsOut)
{
  OutputTail tail(2, 100);
  const std::string text =
    "Failed to connect to audio system\n\n\n\r\n50%\r100%\r\n\n";
  tail.add(text.data(), text.size());
  EXPECT_EQ(tail.text(), "50%\n100%");

  OutputTail words(3, 100);
  const std::string jalv = "Plugin:       urn:x\nFailed to connect\n\n\n";
  words.add(jalv.data(), jalv.size());
  EXPECT_EQ(words.text(), "Plugin:       urn:x\nFailed to connect");
  EXPECT_EQ(OutputTail().text(), "");
}

TEST(OutputTail, HugeOutputStaysBounded)
{
  OutputTail tail(10, 50);
  const std::string line(1 << 20, 'x'); // a megabyte without a line feed
  tail.add(line.data(), line.size());
  tail.add(line.data(), line.size());
  EXPECT_EQ(tail.text(), std::string(50, 'x') + "…");
  tail.add("\nlast\n", 6);
  EXPECT_EQ(tail.text(), std::string(50, 'x') + "…\nlast");

  for (int i = 0; i < 100000; ++i)
    tail.add("spam\n", 5);
  tail.add("the end", 7);
  const std::string kept = tail.text();
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 9);
  EXPECT_EQ(kept.substr(kept.size() - 12), "spam\nthe end");
}

} // namespace
} // namespace quillon::launch
