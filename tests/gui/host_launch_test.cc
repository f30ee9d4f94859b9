// Launches watched as the user sees them: no host chosen, hosts that fail
// at once in the ways real ones do, a flood of output, many launches in a
// row, and hosts that outlive the window. The hosts are shell scripts in
// the sandbox's private /tmp.

#include "launch/host_runner.h"
#include "launch/host_windows.h"
#include "support/files.h"
#include "support/lv2_fixture.h"
#include "support/main_loop.h"
#include "support/menu_probe.h"
#include "support/message_probe.h"
#include "support/plugin_rows.h"
#include "support/stderr_capture.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/messagedialog.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::Message;
using test::read_file;
using test::shown_messages;
using test::StderrCapture;

/// Children of this process that are zombies.
int
zombie_children()
{
  int count = 0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const std::string stat = read_file(entry.path().string() + "/stat");
    // pid (comm) state ppid ...: comm may hold blanks, so read after ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
      continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
        std::to_string(ppid) == parent && state == 'Z')
      ++count;
  }
  return count;
}

class HostLaunchTest : public test::WindowFixture
{
protected:
  HostLaunchTest()
  {
    fs::create_directories(bin);
    fs::remove("/tmp/state.ttl");
    fixture.add_simple_plugin("amp", "urn:q:amp", "Amp");
  }
  ~HostLaunchTest() override
  {
    // Hosts that were meant to outlive the window.
    for (const pid_t pid : leftover)
      kill(pid, SIGKILL);
    std::error_code ignored;
    fs::remove_all(bin, ignored);
  }

  void open()
  {
    build();
    test::pump_pending();
  }

  /// A host script `name` with `body`, made executable.
  std::string host(const std::string& name, const std::string& body)
  {
    const std::string path = bin + "/" + name;
    test::write_script(path, "#!/bin/sh\n" + body + "\n");
    return path;
  }

  /// Chooses "Default" in the launch menu of Amp with `interpreter`.
  void launch_default(const std::string& interpreter)
  {
    test::peer(*window).interpreter = interpreter;
    launch("urn:q:amp", "Default");
  }

  bool messages_reach(std::size_t count, int timeout_ms = test::launch_wait_ms)
  {
    return test::pump_until(
      [count] { return shown_messages().size() >= count; }, timeout_ms);
  }

  /// Waits until every started host has ended and its end was handled:
  /// from then on no more messages come.
  bool all_hosts_ended(int timeout_ms = test::launch_wait_ms)
  {
    return test::pump_until(
      [this] { return test::peer(*window).hosts.watched() == 0; }, timeout_ms);
  }

  /// Waits until the window manager has given `message` the focus, as it
  /// has when the user presses a key in it.
  static bool focused(GtkWidget* message)
  {
    return test::pump_until(
      [message] { return gtk_window_is_active(GTK_WINDOW(message)); });
  }

  const std::string bin = "/tmp/quillon-hosts";
  std::vector<pid_t> leftover;
};

TEST_F(HostLaunchTest, NoHostRunsNothingAndSaysSo)
{
  // A PATH with the pipeline's tools and no host at all.
  const std::string tools = bin + "/tools";
  fs::create_directories(tools);
  for (const char* tool : { "sh", "tr", "xargs", "ls", "grep", "gawk" })
    fs::create_symlink(fs::path("/usr/bin") / tool, fs::path(tools) / tool);
  // Were " urn:q:amp " handed to the shell, this would run.
  host("urn:q:amp", "touch " + bin + "/ran");
  const std::string saved_path = std::getenv("PATH");
  setenv("PATH", (tools + ":" + bin).c_str(), 1);
  open();
  setenv("PATH", saved_path.c_str(), 1);
  EXPECT_EQ(test::peer(*window).host_combo.get_active_text(), "");
  EXPECT_EQ(test::peer(*window).interpreter, "");

  StderrCapture err;
  launch_default("");
  ASSERT_TRUE(messages_reach(1));
  EXPECT_EQ(err.stop(),
            "quillon: no LV2 host of the jalv family was found in PATH; "
            "Debian's package jalv provides one\n");
  const std::vector<Message> shown = shown_messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].secondary.find("PATH"), std::string::npos);
  EXPECT_NE(shown[0].secondary.find("\u201cjalv\u201d"), std::string::npos);
  // Nothing was started, so no end of it to wait for.
  EXPECT_TRUE(
    test::never_within(300, [&] { return fs::exists(bin + "/ran"); }));
  EXPECT_EQ(test::peer(*window).preset_store->children().size(), 0u);
  EXPECT_EQ(test::shown_menu(), nullptr);

  // The window is not modal, and Return closes it.
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(shown[0].window)));
  gtk_window_present(GTK_WINDOW(shown[0].window));
  ASSERT_TRUE(focused(shown[0].window));
  ASSERT_TRUE(
    gtk_test_widget_send_key(gtk_window_get_focus(GTK_WINDOW(shown[0].window)),
                             GDK_KEY_Return,
                             GdkModifierType(0)));
  EXPECT_TRUE(test::pump_until([&] {
    return shown_messages().empty() &&
           test::peer(*window).messages.count() == 0;
  }));

  // A preset launch without a host says the same, and Escape closes it.
  fixture.append_manifest("amp",
                          "<urn:q:amp#warm> a pset:Preset ; "
                          "lv2:appliesTo <urn:q:amp> ; rdfs:label \"Warm\" .");
  window->on_refresh();
  launch("urn:q:amp", "Warm");
  ASSERT_TRUE(messages_reach(1));
  EXPECT_FALSE(fs::exists("/tmp/state.ttl"));
  GtkWidget* const message = shown_messages().at(0).window;
  ASSERT_TRUE(focused(message));
  ASSERT_TRUE(
    gtk_test_widget_send_key(gtk_window_get_focus(GTK_WINDOW(message)),
                             GDK_KEY_Escape,
                             GdkModifierType(0)));
  EXPECT_TRUE(test::pump_until([] { return shown_messages().empty(); }));
}

/// A jalv of `version` ("1.6", "1.8" or "1.10") named `name`, parsing its
/// options as that version does: it records its arguments and a copy of the
/// state it loads into `record`, then runs on. 1.6's Qt host parses nothing
/// and cannot run without a display.
std::string
fake_jalv(const std::string& version, const std::string& name)
{
  const bool qt16 = version == "1.6" && name == "jalv.qt5";
  const bool console = name == "jalv";
  std::string help;
  if (qt16)
    help = "echo 'qt.qpa.xcb: could not connect to display'; kill -ABRT $$";
  else if (version == "1.6" && console)
    help = "echo 'Usage: jalv [OPTION...] PLUGIN_URI'; echo '  -l DIR       "
           "Load state from save directory'; kill -SEGV $$";
  else if (version == "1.6")
    help = "echo '  -l, --load=DIR             Load state from save "
           "directory'; exit 0";
  else if (version == "1.8")
    help = "echo 'Usage: " + name + " [OPTION...] PLUGIN_STATE'; exit 81";
  else
    help = "echo '  " + name +
           " [OPTION…] PLUGIN_STATE'; echo '  -l, "
           "--block-length=FRAMES  Audio block length'; exit 0";
  std::string load;
  if (version == "1.6")
    load = "-l) state=$2; shift 2 ;;";
  else if (version == "1.8")
    load = "-l) echo \"Unknown option -l\"; exit 1 ;;";
  else
    load = "-l) case $2 in *[!0-9]*|'') echo \"Cannot parse integer value "
           "$2 for -l\"; exit 1 ;; esac; shift 2 ;;";
  return "record=$(dirname \"$0\")/record-" + name +
         "\n"
         "case \"$1\" in -h|--help) " +
         help +
         " ;; esac\n"
         "state=\n"
         "printf '%s\\n' \"$@\" >\"$record.args\"\n" +
         (qt16 ? std::string()
               : "while [ $# -gt 1 ]; do case $1 in " + load +
                   " -s|-i) shift ;; *) echo \"Unknown option $1\"; exit 1 "
                   ";; esac; done\n") +
         (version == "1.6" ? "" : "[ -f \"$1\" ] && state=$1\n") +
         "[ -n \"$state\" ] && cp \"$state\" \"$record.state\"\n"
         "exec sleep 600";
}

TEST_F(HostLaunchTest, EachJalvFrom16To110GetsThePresetItCanLoad)
{
  fixture.append_manifest("amp",
                          "<urn:q:amp#warm> a pset:Preset ; "
                          "lv2:appliesTo <urn:q:amp> ; rdfs:label \"Warm\" .");
  open();
  struct Case
  {
    std::string version;
    std::string name;
    std::string interpreter;
    std::string arguments; ///< as recorded; empty when it must not run
  };
  const std::vector<Case> cases = {
    { "1.6", "jalv", "jalv -s", "-s\n-i\n-l\n/tmp/state.ttl\nurn:q:amp\n" },
    { "1.6", "jalv.gtk3", "jalv.gtk3", "-l\n/tmp/state.ttl\nurn:q:amp\n" },
    { "1.6", "jalv.qt5", "jalv.qt5", "" },
    { "1.8", "jalv.gtk3", "jalv.gtk3", "/tmp/state.ttl\n" },
    { "1.8", "jalv.qt6", "jalv.qt6", "/tmp/state.ttl\n" },
    { "1.8", "jalv", "jalv -s", "-s\n-i\n/tmp/state.ttl\n" },
    { "1.10", "jalv.gtk3", "jalv.gtk3", "/tmp/state.ttl\n" },
  };
  const std::string saved_path = std::getenv("PATH");
  for (const Case& c : cases) {
    const std::string dir = bin + "/" + c.version + "-" + c.name;
    fs::create_directories(dir);
    const std::string record = dir + "/record-" + c.name;
    test::write_script(dir + "/" + c.name,
                       "#!/bin/sh\n" + fake_jalv(c.version, c.name) + "\n");
    setenv("PATH", (dir + ":" + saved_path).c_str(), 1);
    test::peer(*window).interpreter = c.interpreter;
    test::peer(*window).presets.set_hosts({ "jalv -s", c.interpreter });
    launch("urn:q:amp", "Warm");
    const std::string what = c.version + " " + c.interpreter;
    if (c.arguments.empty()) {
      // Told, with a host that can, and nothing started.
      ASSERT_TRUE(messages_reach(1)) << what;
      const Message shown = shown_messages().at(0);
      EXPECT_NE(shown.primary.find("cannot load presets"), std::string::npos)
        << shown.primary;
      EXPECT_NE(shown.secondary.find("\u201cjalv -s\u201d"), std::string::npos)
        << shown.secondary;
      EXPECT_FALSE(fs::exists(record + ".args")) << what;
      gtk_dialog_response(GTK_DIALOG(shown.window), GTK_RESPONSE_CLOSE);
      ASSERT_TRUE(test::pump_until([] { return shown_messages().empty(); }));
    } else {
      ASSERT_TRUE(test::pump_until(
        [&] { return fs::exists(record + ".state"); }, test::launch_wait_ms))
        << what;
      EXPECT_EQ(read_file(record + ".args"), c.arguments) << what;
      EXPECT_EQ(read_file(record + ".state"), read_file("/tmp/state.ttl"))
        << what;
      EXPECT_TRUE(shown_messages().empty()) << what;
    }
  }
  setenv("PATH", saved_path.c_str(), 1);
  for (const launch::RunningHost& running : test::peer(*window).hosts.running())
    leftover.push_back(running.pid);
}

TEST_F(HostLaunchTest, HostsThatEndAtOnceAreReportedWithTheirLastWords)
{
  open();
  struct Case
  {
    std::string interpreter;
    std::string words;
    std::string status;
  };
  const std::vector<Case> cases = {
    { bin + "/no-such-host", "not found", "exit status 127" },
    { host("no-audio",
           "echo 'Plugin: '\"$1\"; echo 'Failed to connect to audio system'; "
           "exit 1"),
      "Plugin: urn:q:amp\nFailed to connect to audio system",
      "exit status 1" },
    { host("crashing", "echo 'about to crash' >&2; kill -SEGV $$"),
      "about to crash",
      "signal 11" },
    // Failure words tell it even from a host that ends well, and the
    // message begins with what they mean.
    { host("old-option", "echo \"Unknown option -l\"; exit 0"),
      "It did not understand how it was called",
      "exit status 0" },
  };
  for (const Case& c : cases) {
    StderrCapture err;
    launch_default(c.interpreter);
    ASSERT_TRUE(messages_reach(1)) << c.interpreter;
    const std::string printed = err.stop();
    const Message shown = shown_messages().at(0);
    EXPECT_NE(shown.primary.find(c.interpreter), std::string::npos)
      << shown.primary;
    EXPECT_NE(shown.primary.find("Amp"), std::string::npos) << shown.primary;
    EXPECT_NE(shown.secondary.find(c.words), std::string::npos)
      << shown.secondary;
    EXPECT_NE(shown.secondary.find(c.status), std::string::npos)
      << shown.secondary;
    // One diagnostic line of ours; the host's own output passes through.
    EXPECT_NE(printed.find("quillon: the host \"" + c.interpreter +
                           "\" failed to start Amp: "),
              std::string::npos)
      << printed;
    EXPECT_NE(shown.secondary.find("\n\nIts last words:\n"), std::string::npos)
      << shown.secondary;
    gtk_dialog_response(GTK_DIALOG(shown.window), GTK_RESPONSE_CLOSE);
    ASSERT_TRUE(test::pump_until([] { return shown_messages().empty(); }));
  }
  EXPECT_EQ(zombie_children(), 0);
}

TEST_F(HostLaunchTest, ABrokenJackLibraryCostsTheProbeOnly)
{
  open();
  const std::string started = bin + "/started";
  const std::string recorder = host("recorder", "touch " + started);
  gint64 longest_gap = 0;
  gint64 last = g_get_monotonic_time();
  sigc::connection ticker = Glib::signal_timeout().connect(
    [&] {
      const gint64 now = g_get_monotonic_time();
      longest_gap = std::max(longest_gap, now - last);
      last = now;
      return true;
    },
    10);
  // The probe finds this libjack first; it hangs, or crashes.
  setenv("LD_LIBRARY_PATH", QUILLON_FAKE_JACK_DIR, 1);
  for (const bool crash : { false, true }) {
    if (crash)
      setenv("QUILLON_TEST_JACK_CRASH", "1", 1);
    fs::remove(started);
    const auto chosen = std::chrono::steady_clock::now();
    launch_default(recorder);
    // Taken for no answer: the user's ~/.jackdrc lets the host start.
    EXPECT_TRUE(test::pump_until([&] { return fs::exists(started); }, 4000))
      << crash;
    EXPECT_LT(std::chrono::steady_clock::now() - chosen,
              std::chrono::milliseconds(2500));
  }
  unsetenv("QUILLON_TEST_JACK_CRASH");
  unsetenv("LD_LIBRARY_PATH");
  ticker.disconnect();
  EXPECT_LT(longest_gap, 200 * 1000) << "the window stalled";
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(HostLaunchTest, LaterEndsCountOnlyWhenTheyFail)
{
  open();
  // The slow hosts end once both have settled, which they do at once here.
  test::peer(*window).hosts.set_waits({ 50, 3000 });
  const std::string go = bin + "/go", up = bin + "/up";
  const std::string later =
    "echo >>" + up + "; until [ -e " + go + " ]; do sleep 0.05; done; ";
  // Closed by the user at once, or later: no failure either way.
  launch_default(host("closed-at-once", "echo 'Plugin: '\"$1\"; exit 0"));
  launch_default(host("slow-fine", later + "exit 0"));
  launch_default(host("slow-bad", later + "echo 'gave up'; exit 2"));
  ASSERT_TRUE(test::pump_until(
    [&] {
      return read_file(up) == "\n\n" &&
             test::peer(*window).hosts.unsettled().empty();
    },
    test::launch_wait_ms));
  test::write_file(go, "");
  ASSERT_TRUE(messages_reach(1, 8000));
  // The host that ends well ends about when the other does.
  ASSERT_TRUE(all_hosts_ended());
  const std::vector<Message> shown = shown_messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].primary.find("slow-bad"), std::string::npos);
  EXPECT_NE(shown[0].secondary.find("gave up"), std::string::npos);
  EXPECT_EQ(test::peer(*window).hosts.watched(), 0u);
}

TEST_F(HostLaunchTest, TenMegabytesOfOutputBlockNeitherHostNorWindow)
{
  open();
  // The window's main loop must keep turning while the host prints.
  gint64 longest_gap = 0;
  gint64 last = g_get_monotonic_time();
  sigc::connection ticker = Glib::signal_timeout().connect(
    [&] {
      const gint64 now = g_get_monotonic_time();
      longest_gap = std::max(longest_gap, now - last);
      last = now;
      return true;
    },
    10);
  StderrCapture err;
  const auto started = std::chrono::steady_clock::now();
  launch_default(host("chatty",
                      "yes 'a line of host output' | head -c 10000000; "
                      "echo 'the last words'; exit 4"));
  // The sanitizer build checks every byte copied: the flood takes it about
  // ten times as long; the window must turn all the same.
#ifdef __SANITIZE_ADDRESS__
  const auto limit = std::chrono::seconds(30);
#else
  const auto limit = std::chrono::seconds(10);
#endif
  ASSERT_TRUE(messages_reach(1, 60000));
  const auto took = std::chrono::steady_clock::now() - started;
  ticker.disconnect();
  const std::string printed = err.stop();
  EXPECT_LT(took, limit);
  EXPECT_LT(longest_gap, 500 * 1000) << "the window stalled";
  // All of it reached our standard error.
  EXPECT_GE(printed.size(), 10000000u);
  const std::string secondary = shown_messages().at(0).secondary;
  EXPECT_NE(secondary.find("the last words"), std::string::npos);
  EXPECT_LT(secondary.size(), 2000u);
}

TEST_F(HostLaunchTest, TwentyLaunchesInARowEachGetTheirOwnWatch)
{
  open();
  host("numbered", "echo \"run $1 of $2\"; exit 2");
  for (int i = 1; i <= 20; ++i)
    launch_default(bin + "/numbered " + std::to_string(i));
  ASSERT_TRUE(messages_reach(20, 15000));
  ASSERT_TRUE(all_hosts_ended());
  const std::vector<Message> shown = shown_messages();
  EXPECT_EQ(shown.size(), 20u);
  for (int i = 1; i <= 20; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(
      std::count_if(shown.begin(),
                    shown.end(),
                    [&](const Message& m) {
                      return m.primary.find("numbered " + n + "\u201d") !=
                               std::string::npos &&
                             m.secondary.find("run " + n + " of urn:q:amp") !=
                               std::string::npos;
                    }),
      1)
      << n;
  }
  EXPECT_EQ(test::peer(*window).hosts.watched(), 0u);
  EXPECT_EQ(zombie_children(), 0);
}

TEST_F(HostLaunchTest, RelativeLv2PathReachesTheHostAbsolute)
{
  open();
  const std::string saved = std::getenv("LV2_PATH");
  setenv("LV2_PATH", ("relative/lv2:" + saved + ":~/.lv2").c_str(), 1);
  launch_default(host("path-teller", "echo \"LV2_PATH=$LV2_PATH\"; exit 1"));
  ASSERT_TRUE(messages_reach(1));
  setenv("LV2_PATH", saved.c_str(), 1);
  EXPECT_NE(shown_messages().at(0).secondary.find(
              "LV2_PATH=" + fs::current_path().string() +
              "/relative/lv2:" + saved + ":~/.lv2"),
            std::string::npos)
    << shown_messages().at(0).secondary;
}

TEST_F(HostLaunchTest, TheTrayStopsARunningHostThatIgnoresTerm)
{
  open();
  const std::string pid_file = bin + "/pid";
  launch_default(host("stubborn",
                      "trap '' TERM; echo $$ >" + pid_file +
                        "; while :; do sleep 0.1; done"));
  // The shell makes the file before it writes the number.
  ASSERT_TRUE(test::pump_until([&] { return !read_file(pid_file).empty(); },
                               test::launch_wait_ms));
  const pid_t pid = std::stoi(read_file(pid_file));
  leftover.push_back(pid);
  // No window of its own yet: the pointer over ours still says it starts.
  GdkWindow* shown = GTK_WIDGET(window->gobj())->window;
  ASSERT_NE(gdk_window_get_cursor(shown), nullptr);
  EXPECT_EQ(gdk_cursor_get_cursor_type(gdk_window_get_cursor(shown)),
            GDK_WATCH);
  EXPECT_FALSE(launch::host_window_shown(pid));
  EXPECT_TRUE(launch::host_window_shown(getsid(0))) << "our own window";

  window->fill_tray_hosts();
  std::vector<Gtk::Widget*> items =
    test::peer(*window).tray_menu.get_children();
  ASSERT_EQ(items.size(),
            4u); // the host, a separator, "Start at login", "Quit"
  auto* item = dynamic_cast<Gtk::MenuItem*>(items[0]);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->get_label(), "Amp (" + bin + "/stubborn)");
  // A grace shorter than the user's three seconds, to the same end.
  const launch::HostRunner::Waits waits{ launch::settle_ms, 300 };
  test::peer(*window).hosts.set_waits(waits);
  const auto chosen = std::chrono::steady_clock::now();
  item->activate();
  EXPECT_TRUE(test::peer(*window).hosts.running().empty());
  EXPECT_EQ(gdk_window_get_cursor(shown), nullptr);
  // Gone, or a zombie left for init to reap.
  const auto ended = [pid] {
    const std::string stat =
      read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 4, ") Z ") == 0;
  };
  ASSERT_TRUE(test::pump_until(ended, 6000));
  const auto took = std::chrono::steady_clock::now() - chosen;
  EXPECT_TRUE(all_hosts_ended());
  EXPECT_GE(took, std::chrono::milliseconds(waits.stop_grace_ms))
    << "it ignored SIGTERM";
  EXPECT_LT(took, std::chrono::milliseconds(waits.stop_grace_ms + 1500));
  // Stopped on request: no failure.
  EXPECT_TRUE(shown_messages().empty());
  window->fill_tray_hosts();
  EXPECT_EQ(test::peer(*window).tray_menu.get_children().size(), 2u);
}

TEST_F(HostLaunchTest, HostsOutliveTheWindowAndKeepPrinting)
{
  open();
  const std::string beats = bin + "/beats";
  const std::string pid_file = bin + "/pid";
  launch_default(host("lasting",
                      "echo $$ >" + pid_file +
                        "\n"
                        "while :; do echo beat; echo x >>" +
                        beats + "; sleep 0.05; done"));
  ASSERT_TRUE(
    test::pump_until([&] { return fs::exists(beats); }, test::launch_wait_ms));
  const pid_t pid = std::stoi(read_file(pid_file));
  leftover.push_back(pid);
  // Its own session: a hang-up or a terminal's signal to us misses it.
  EXPECT_NE(getsid(pid), getsid(0));
  EXPECT_EQ(test::peer(*window).hosts.watched(), 1u);

  // The window goes, and with it the reading end of the host's output.
  window.reset();
  const auto before = fs::file_size(beats);
  // Beats written after the window went show that the host lives on.
  EXPECT_TRUE(
    test::pump_until([&] { return fs::file_size(beats) > before + 4; }))
    << "the host stopped";
  EXPECT_EQ(kill(pid, 0), 0) << "the host died with the window";
  EXPECT_TRUE(shown_messages().empty());
}

} // namespace
} // namespace quillon
