// The control FIFO's path, line reader and messages, and the owner acting
// on the lines it reads, with the window and the main loop the test's own.

#include "app/window_control.h"
#include "control/control_fifo.h"
#include "control/fifo_path.h"
#include "control/line_reader.h"
#include "control/messages.h"
#include "support/stderr_capture.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillon::control {
namespace {

// The user id is appended in decimal; the last case shows an id near the unsigned 32-bit maximum
// printed without sign or wrap.
TEST(FifoPath, EndsInTheUserId)
{
  EXPECT_EQ(fifo_path(0), "/tmp/quillon.fifo0");
  EXPECT_EQ(fifo_path(1000), "/tmp/quillon.fifo1000");
  EXPECT_EQ(fifo_path(4294967294u), "/tmp/quillon.fifo4294967294");
}

// A command must be the exact lowercase word followed by one line feed; anything else, empty input
// included, is unknown.
TEST(Messages, ExactLinesWithTheirLineFeed)
{
  const std::string own = "PID: 42";
  EXPECT_EQ(classify_line("quit\n", own), Message::quit);
  EXPECT_EQ(classify_line("exit\n", own), Message::exit);
  EXPECT_EQ(classify_line("show\n", own), Message::show);
  EXPECT_EQ(classify_line("hide\n", own), Message::hide);
  EXPECT_EQ(classify_line("systray action\n", own), Message::systray_action);
  EXPECT_EQ(classify_line("quit", own), Message::unknown);
  EXPECT_EQ(classify_line("quit \n", own), Message::unknown);
  EXPECT_EQ(classify_line("QUIT\n", own), Message::unknown);
  EXPECT_EQ(classify_line("\n", own), Message::unknown);
  EXPECT_EQ(classify_line("", own), Message::unknown);
}

TEST(Messages, AnnouncementsAnywhereInTheLine)
{
  const std::string own = "PID: 42";
  // Only the whole line equal to the owner's announcement is its own; a prefix or trailing space
  // makes it another program's.
  EXPECT_EQ(classify_line("PID: 42\n", own), Message::own_announcement);
  EXPECT_EQ(classify_line("PID: 43\n", own), Message::announcement);
  EXPECT_EQ(classify_line("hello PID: 42\n", own), Message::announcement);
  EXPECT_EQ(classify_line("PID: 42 \n", own), Message::announcement);
  // Bytes that are not text are never obeyed.
  EXPECT_EQ(classify_line("\xff PID: 1\n", own), Message::unknown);
  // An embedded NUL makes a line unknown, even when the other bytes spell a command.
  EXPECT_EQ(classify_line(std::string("sh\0ow\n", 6), own), Message::unknown);
  EXPECT_EQ(classify_line(std::string("show\0\n", 6), own), Message::unknown);
}

TEST(Messages, PrintedLinesCannotDriveATerminal)
{
  // Control bytes become lowercase \x escapes, and the final line feed is kept.
  EXPECT_EQ(printable_line("\x1b[2J\x07hi\n"), "\\x1b[2J\\x07hi\n");
  // Valid UTF-8 passes through, while a lone 0xff byte is escaped.
  EXPECT_EQ(printable_line("caf\xc3\xa9 \xff\n"), "caf\xc3\xa9 \\xff\n");
  EXPECT_EQ(printable_line("\xc2\x9b"
                           "31m"),
            "\\xc2\\x9b31m"); // C1 CSI
  // NUL and DEL are escaped too.
  EXPECT_EQ(printable_line(std::string("a\0b\x7f", 4)), "a\\x00b\\x7f");
  EXPECT_EQ(printable_line("plain\n"), "plain\n");
}

TEST(OwnerLines, OwnAnswersReadBackAreDroppedOthersObeyed)
{
  // Each answered announcement adds one outstanding exit, and each later exit uses one up and is
  // dropped. The own announcement between them shows the window and leaves the count alone.
  OwnerLines lines;
  // Two newcomers answered: the next two "exit" lines are this owner's.
  EXPECT_EQ(lines.react(Message::announcement), Reaction::answer);
  EXPECT_EQ(lines.react(Message::announcement), Reaction::answer);
  EXPECT_EQ(lines.react(Message::exit), Reaction::drop);
  EXPECT_EQ(lines.react(Message::own_announcement), Reaction::show);
  EXPECT_EQ(lines.react(Message::exit), Reaction::drop);
  EXPECT_EQ(lines.outstanding(), 0u);
  // None outstanding: "exit" from another program makes the owner leave.
  EXPECT_EQ(lines.react(Message::exit), Reaction::leave);
  EXPECT_EQ(lines.react(Message::quit), Reaction::quit);
  EXPECT_EQ(lines.react(Message::systray_action), Reaction::systray_action);
  EXPECT_EQ(lines.react(Message::unknown), Reaction::report);
}

TEST(OwnerLines, ExitsLeftByADeadOwnerAreDroppedOnTakeover)
{
  OwnerLines lines;
  // While taking over, exits are dropped without touching the count. The answer given then still
  // adds one outstanding exit, so after takeover one more exit is dropped before the next one
  // leaves.
  lines.set_taking_over(true);
  EXPECT_EQ(lines.react(Message::exit), Reaction::drop);
  EXPECT_EQ(lines.react(Message::exit), Reaction::drop);
  EXPECT_EQ(lines.react(Message::announcement), Reaction::answer);
  lines.set_taking_over(false);
  EXPECT_EQ(lines.react(Message::exit), Reaction::drop);
  EXPECT_EQ(lines.react(Message::exit), Reaction::leave);
}

/// The window's side of the control lines, written down.
class RecordingWindow final : public WindowControl
{
public:
  void show_window() override { done += "show "; }
  void hide_window() override { done += "hide "; }
  void systray_action() override { done += "tray "; }
  void close_window() override { done += "close "; }
  std::string done;
};

TEST(ControlFifo, TheOwnerActsOnEachLineWrittenToIt)
{
  // The process owns the FIFO of the test's private /tmp.
  ControlFifo& fifo = *ControlFifo::get_instance();
  // The test needs this process to have become owner when the singleton was first made.
  ASSERT_TRUE(fifo.is_owner);
  RecordingWindow window;
  int loop_ends = 0;
  fifo.window = &window;
  // Replaced so that a quit or exit is counted instead of stopping a real loop.
  fifo.end_main_loop = [&loop_ends] { ++loop_ends; };
  fifo.announcement = "PID: 1";
  // O_NONBLOCK makes open fail instead of wait when no reader holds the FIFO.
  const int writer = open(fifo.path.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  struct Case
  {
    std::string lines;
    std::string done;
    int loop_ends;
    // What the owner prints to stderr for these lines.
    std::string said;
  };
  // The cases share the owner's state and must stay in order. The answer to "PID: 42" is an exit
  // line that the next, empty case reads back and drops; only then does the last exit close the
  // window and give up ownership.
  const std::vector<Case> cases = {
    { "show\nhide\nsystray action\n", "show hide tray ", 0, "" },
    { "quit\n", "", 1, "" },
    { "what\n", "", 0, "quillon * Unknown Message\n what\n\n" },
    // A newcomer answered; its "exit" comes back and is dropped.
    { "PID: 42\n", "show ", 0, "" },
    { "", "", 0, "" },
    // Another program's "exit": the window goes and the loop ends idle.
    { "exit\n", "close ", 1, "" },
  };
  for (const Case& c : cases) {
    window.done.clear();
    loop_ends = 0;
    ASSERT_EQ(write(writer, c.lines.data(), c.lines.size()),
              ssize_t(c.lines.size()));
    test::StderrCapture err;
    fifo.read_input();
    // Runs pending main-loop sources without blocking, so queued work such as the idle loop end
    // happens before the checks.
    while (g_main_context_iteration(nullptr, false))
      continue;
    EXPECT_EQ(window.done, c.done) << c.lines;
    EXPECT_EQ(loop_ends, c.loop_ends) << c.lines;
    EXPECT_EQ(err.stop(), c.said) << c.lines;
  }
  EXPECT_FALSE(fifo.is_owner);
  close(writer);
  // Both are reset because the singleton outlives this test's window and counter.
  fifo.window = nullptr;
  fifo.end_main_loop = [] {};
}

std::vector<LineReader::Line>
drain(LineReader& reader)
{
  std::vector<LineReader::Line> lines;
  LineReader::Line line;
  // next is false once no whole line is buffered; a partial line stays inside the reader.
  while (reader.next(line))
    lines.push_back(line);
  return lines;
}

TEST(LineReader, SplitWritesAndBurstsComeOutAsWholeLinesInOrder)
{
  LineReader reader;
  reader.feed("sh", 2);
  EXPECT_TRUE(drain(reader).empty());
  EXPECT_TRUE(reader.has_partial());
  // The leftover "sh" is completed, "hide" follows, and "systray" stays partial.
  reader.feed("ow\nhide\nsystray", 15);
  auto lines = drain(reader);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "show\n");
  EXPECT_EQ(lines[1].text, "hide\n");
  reader.feed(" action\n\n", 9);
  lines = drain(reader);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "systray action\n");
  EXPECT_EQ(lines[1].text, "\n");
  EXPECT_FALSE(reader.has_partial());
  const std::string with_nul("a\0b\n", 4);
  reader.feed(with_nul.data(), with_nul.size());
  lines = drain(reader);
  ASSERT_EQ(lines.size(), 1u);
  // A NUL inside a line does not split it.
  EXPECT_EQ(lines[0].text, with_nul);
}

TEST(LineReader, LongLinesAreCutOnceAndTheRestDropped)
{
  LineReader reader;
  const std::string long_line(200 * 1024, 'x');
  // Fed in pieces, as the FIFO delivers it.
  for (std::size_t at = 0; at < long_line.size(); at += 4000)
    reader.feed(long_line.data() + at,
                std::min<std::size_t>(4000, long_line.size() - at));
  reader.feed("\nshow\n", 6);
  const auto lines = drain(reader);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].cut);
  // The cut line holds its first max_line bytes with no line feed; the rest up to the line feed is
  // discarded.
  EXPECT_EQ(lines[0].text, std::string(LineReader::max_line, 'x'));
  EXPECT_FALSE(lines[1].cut);
  EXPECT_EQ(lines[1].text, "show\n");

  // A line of exactly the limit is whole.
  const std::string full = std::string(LineReader::max_line, 'y') + "\n";
  reader.feed(full.data(), full.size());
  const auto whole = drain(reader);
  ASSERT_EQ(whole.size(), 1u);
  // The limit counts the bytes before the line feed, so max_line bytes plus the line feed are not
  // cut.
  EXPECT_FALSE(whole[0].cut);
}

TEST(LineReader, FloodsAreDeliveredCompletely)
{
  LineReader reader;
  std::string flood;
  for (int i = 0; i < 200000; ++i)
    flood += "line " + std::to_string(i) + "\n";
  // The 4096-byte pieces split lines at arbitrary points, yet every line comes out, in order.
  for (std::size_t at = 0; at < flood.size(); at += 4096)
    reader.feed(flood.data() + at,
                std::min<std::size_t>(4096, flood.size() - at));
  const auto lines = drain(reader);
  ASSERT_EQ(lines.size(), 200000u);
  EXPECT_EQ(lines.front().text, "line 0\n");
  EXPECT_EQ(lines.back().text, "line 199999\n");
}

} // namespace
} // namespace quillon::control
