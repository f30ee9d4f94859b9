// The launch menu of the real window: opening it, launching through a fake
// host that records what it was given, Escape, a menu closed by clicking
// elsewhere, and the copy of a URI.

#include "launch/state_text.h"
#include "support/fake_host.h"
#include "support/files.h"
#include "support/lv2_fixture.h"
#include "support/main_loop.h"
#include "support/menu_probe.h"
#include "support/plugin_rows.h"
#include "support/ustring_printer.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

#include <filesystem>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/clipboard.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::choose;
using test::item_of;
using test::item_texts;
using test::read_file;
using test::shown_menu;

// GObject "destroy" handler that sets the bool given as user data. The tests connect it to a menu
// to see exactly when the menu widget is torn down.
void
on_destroyed(GtkObject*, gpointer flag)
{
  *static_cast<bool*>(flag) = true;
}

// Builds the real window with a FakeHost as its interpreter. Its helpers feed zeroed, hand-made
// release events straight into the window's handlers instead of going through GTK's event
// delivery.
class LaunchMenuTest : public test::WindowFixture
{
protected:
  // Deletes the state file first, so the preset test reads only what its own launch wrote and
  // never a file left by an earlier test.
  LaunchMenuTest() { fs::remove("/tmp/state.ttl"); }

  // Adds plugin "amp" with four presets. Each preset is declared in the manifest with rdfs:seeAlso
  // pointing at presets.ttl, which collects its label and the port value p0 = 0.25. The labels go
  // in as Warm, Bright, Clean, My_Room, so the order Bright, Clean, My_Room, Warm that the tests
  // expect comes from the window, not from insertion order.
  void add_amp()
  {
    fixture.add_simple_plugin("amp", "urn:q:amp", "Amp");
    // Starts with the shared prefixes so that pset:, lv2: and rdfs: in the appended statements
    // resolve.
    std::string presets = test::turtle_prefixes;
    for (const auto& [id, label] :
         std::vector<std::pair<std::string, std::string>>{
           { "warm", "Warm" },
           { "bright", "Bright" },
           { "clean", "Clean" },
           { "room", "My_Room" } }) {
      // For example "urn:q:amp#warm". The lowercase id differs from the label "Warm", so the
      // preset test can check that the state carries the label but not the preset URI.
      const std::string uri = "urn:q:amp#" + id;
      fixture.append_manifest("amp",
                              "<" + uri +
                                "> a pset:Preset ; "
                                "lv2:appliesTo <urn:q:amp> ; "
                                "rdfs:seeAlso <presets.ttl> .");
      presets += "<" + uri +
                 "> a pset:Preset ; lv2:appliesTo <urn:q:amp> ; "
                 "rdfs:label \"" +
                 label +
                 "\" ; lv2:port [ lv2:symbol \"p0\" "
                 "; pset:value 0.25 ] .\n";
    }
    // Written once after the loop, so the file holds all four presets together.
    fixture.write("amp", "presets.ttl", presets);
  }

  // Swaps the window's interpreter for the fake host's command before anything can launch, then
  // runs the main-loop work queued by the build.
  void open()
  {
    build();
    test::peer(*window).interpreter = host.command();
    test::pump_pending();
  }

  // Only the type and the button are set, with no window or coordinates. Button 1 opens the launch
  // menu and button 3 copies the URI.
  void release_button(guint button)
  {
    GdkEventButton event{};
    event.type = GDK_BUTTON_RELEASE;
    event.button = button;
    window->on_button_release(&event);
  }

  // Returns the handler's result, so tests can check whether a key was consumed. The state
  // argument carries modifier masks such as GDK_CONTROL_MASK.
  bool release_key(guint keyval, guint state = 0)
  {
    GdkEventKey event{};
    event.type = GDK_KEY_RELEASE;
    event.keyval = keyval;
    event.state = state;
    return window->on_key_release(&event);
  }

  std::vector<std::string> recorded_argv() { return host.arguments(); }

  bool host_ran() { return host.ran(); }

  test::FakeHost host;
};

TEST_F(LaunchMenuTest, OpensOnlyFromTheNameColumnOfASelectedRow)
{
  add_amp();
  open();

  release_button(1);
  EXPECT_EQ(shown_menu(), nullptr) << "no row selected";

  select("urn:q:amp", 1);
  release_button(1);
  // Return and space are reported as handled in the Favorite column, yet no menu follows.
  EXPECT_TRUE(release_key(GDK_KEY_Return));
  EXPECT_TRUE(release_key(GDK_KEY_space));
  test::pump_pending();
  EXPECT_EQ(shown_menu(), nullptr) << "cursor in the Favorite column";

  select("urn:q:amp", 0);
  EXPECT_TRUE(release_key(GDK_KEY_KP_Enter));
  test::pump_pending();
  EXPECT_EQ(shown_menu(), nullptr) << "keypad Enter";

  release_button(1);
  // The menu from a button release appears only after the loop is pumped.
  ASSERT_TRUE(test::pump_until([] { return shown_menu() != nullptr; }));
  // Labels in order, shown as they are: an underscore is no access key.
  EXPECT_EQ(item_texts(shown_menu()),
            (std::vector<std::string>{
              "Default", "-", "Bright", "Clean", "My_Room", "Warm" }));

  // Return opens a fresh menu in place of the one that is up.
  EXPECT_TRUE(release_key(GDK_KEY_Return));
  // After pumping, the menu that is up is a new one with the same six entries: Default, the
  // separator and four presets.
  ASSERT_TRUE(test::pump_until([] { return shown_menu() != nullptr; }));
  EXPECT_EQ(item_texts(shown_menu()).size(), 6u);
}

TEST_F(LaunchMenuTest, DefaultRunsTheHostWithTheUriAndClearsTheSelection)
{
  add_amp();
  fixture.add_simple_plugin("bare", "urn:q:bare", "Bare");
  open();
  Gtk::Menu* menu = launch_menu("urn:q:amp");
  ASSERT_NE(menu, nullptr);
  bool destroyed = false;
  g_signal_connect(
    menu->gobj(), "destroy", G_CALLBACK(on_destroyed), &destroyed);

  choose(menu, item_of(menu, "Default"));
  ASSERT_TRUE(host_ran());
  EXPECT_EQ(recorded_argv(), (std::vector<std::string>{ "urn:q:amp" }));
  EXPECT_FALSE(host.saw_state());
  EXPECT_EQ(test::peer(*window).selection->count_selected_rows(), 0);
  EXPECT_EQ(test::peer(*window).preset_store->children().size(), 0u);
  // Checked before any pumping, so choosing an item destroys the menu synchronously. Only the
  // shown-menu lookup needs the loop to run.
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(test::pump_until([] { return shown_menu() == nullptr; }));

  // A plugin without presets gets "Default" alone, never the last one's.
  select("urn:q:bare");
  // Called directly, the menu is up at once, without the pumping that a button release needs.
  window->show_launch_menu();
  ASSERT_NE(shown_menu(), nullptr);
  EXPECT_EQ(item_texts(shown_menu()), (std::vector<std::string>{ "Default" }));
}

TEST_F(LaunchMenuTest, PresetWritesTheStateFileAndRunsTheHostWithIt)
{
  add_amp();
  open();
  launch("urn:q:amp", "Warm");
  ASSERT_TRUE(host_ran());
  EXPECT_EQ(recorded_argv(),
            (std::vector<std::string>{ "-l", "/tmp/state.ttl", "urn:q:amp" }));
  const std::string state = host.state();
  EXPECT_EQ(state, read_file("/tmp/state.ttl"));
  const std::string prefixes = launch::state_prefixes;
  // Checks that the state starts with the prefixes. The next check looks at the two characters
  // right after them.
  ASSERT_EQ(state.compare(0, prefixes.size(), prefixes), 0) << state;
  // The state's subject is the document itself.
  EXPECT_EQ(state.compare(prefixes.size(), 2, "<>"), 0) << state;
  EXPECT_NE(state.find("\"Warm\""), std::string::npos) << state;
  EXPECT_NE(state.find("0.25"), std::string::npos) << state;
  EXPECT_EQ(state.find("urn:q:amp#warm"), std::string::npos) << state;
  EXPECT_EQ(test::peer(*window).selection->count_selected_rows(), 0);
  EXPECT_EQ(test::peer(*window).preset_store->children().size(), 0u);

  // A second launch replaces the whole file.
  host.forget();
  launch("urn:q:amp", "Bright");
  ASSERT_TRUE(host_ran());
  const std::string second = read_file("/tmp/state.ttl");
  EXPECT_NE(second.find("\"Bright\""), std::string::npos);
  // "Warm" is gone, so the file was truncated rather than appended to.
  EXPECT_EQ(second.find("\"Warm\""), std::string::npos);
}

TEST_F(LaunchMenuTest, EscapeEndsTheMenuOtherKeysDoNot)
{
  add_amp();
  open();
  Gtk::Menu* menu = launch_menu("urn:q:amp");
  ASSERT_NE(menu, nullptr);
  bool destroyed = false;
  g_signal_connect(
    menu->gobj(), "destroy", G_CALLBACK(on_destroyed), &destroyed);

  GdkEventKey key{};
  key.type = GDK_KEY_RELEASE;
  // The event names the menu's own GdkWindow and is delivered through menu->event.
  key.window = menu->get_window()->gobj();
  key.keyval = GDK_KEY_a;
  menu->event(reinterpret_cast<GdkEvent*>(&key));
  EXPECT_FALSE(destroyed);
  // Four rows: the store holds only amp's presets while the menu is up, not "Default".
  EXPECT_EQ(test::peer(*window).preset_store->children().size(), 4u);

  key.keyval = GDK_KEY_Escape;
  menu->event(reinterpret_cast<GdkEvent*>(&key));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(test::peer(*window).preset_store->children().size(), 0u);
  test::pump_pending();
  // The loop runs first, so any deferred launch would have happened before the check. Unlike a
  // launch, Escape keeps the row selected.
  EXPECT_FALSE(host.has_run());
  EXPECT_EQ(test::peer(*window).selection->count_selected_rows(), 1);
}

TEST_F(LaunchMenuTest, MenuClosedElsewhereIsReleasedOnce)
{
  add_amp();
  open();
  Gtk::Menu* menu = launch_menu("urn:q:amp");
  ASSERT_NE(menu, nullptr);
  bool destroyed = false;
  g_signal_connect(
    menu->gobj(), "destroy", G_CALLBACK(on_destroyed), &destroyed);

  // What a click outside the menu does.
  menu->deactivate();
  // Unlike Escape, deactivation destroys the menu only once the loop runs.
  EXPECT_TRUE(test::pump_until([&] { return destroyed; }));
  EXPECT_EQ(test::peer(*window).preset_store->children().size(), 0u);
  EXPECT_FALSE(host.has_run());

  // The next menu works as before.
  window->show_launch_menu();
  menu = shown_menu();
  ASSERT_NE(menu, nullptr);
  choose(menu, item_of(menu, "Clean"));
  ASSERT_TRUE(host_ran());
  EXPECT_TRUE(test::pump_until([] { return shown_menu() == nullptr; }));
}

TEST_F(LaunchMenuTest, ControlCAndRightButtonCopyTheUri)
{
  fixture.add_simple_plugin("amp", "urn:q:amp", "Amp");
  fixture.add_simple_plugin("bare", "urn:q:bare", "Bare");
  open();
  auto clipboard = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD);
  // Seeds a known text, so an untouched clipboard can be told apart.
  clipboard->set_text("before");

  EXPECT_TRUE(release_key(GDK_KEY_c, GDK_CONTROL_MASK));
  EXPECT_EQ(clipboard->wait_for_text(), "before") << "nothing selected";

  select("urn:q:amp");
  // With Shift the keyval is the uppercase GDK_KEY_C, and it copies as well.
  EXPECT_TRUE(release_key(GDK_KEY_C, GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_EQ(clipboard->wait_for_text(), "urn:q:amp");

  select("urn:q:bare", 2);
  // Button 3 copies with the cursor outside the name column and opens no menu.
  release_button(3);
  EXPECT_EQ(clipboard->wait_for_text(), "urn:q:bare");
  EXPECT_EQ(shown_menu(), nullptr);
}

} // namespace
} // namespace quillon
