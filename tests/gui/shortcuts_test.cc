// The window's Control-key shortcuts from each place the focus can be, once
// per press, and Control+C copying what the focused place holds.

#include "support/key_events.h"
#include "support/main_loop.h"
#include "support/menu_probe.h"
#include "support/plugin_rows.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/entry.h>

namespace quillon {
namespace {

/// The window with its quit and toggle counted instead of done, so that
/// the loop goes on and the focus stays where the test put it.
class ShortcutWindow : public test::CountingWindow
{
public:
  void on_quit() override { ++quits; }
  void systray_action() override { ++toggles; }

  int quits = 0;
  int toggles = 0;
};

class Shortcuts : public test::WindowFixture
{
protected:
  void SetUp() override
  {
    fixture.add_simple_plugin("a", "urn:q:a", "Alpha");
    fixture.add_simple_plugin("b", "urn:q:b", "Beta");
    counted = &build<ShortcutWindow>();
    // Each Refresh puts a new store of rows in the view.
    test::peer(*window).tree_view.property_model().signal_changed().connect(
      [this] { ++refilled; });
    test::pump_pending();
    // The launch menu opened by a key is placed by its rows, not the menu
    // that waits for the presets.
    ASSERT_TRUE(world_read());
  }

  int refreshes() const { return refilled; }

  void focus(Gtk::Widget& widget)
  {
    widget.grab_focus();
    ASSERT_EQ(window->get_focus(), &widget);
  }

  ShortcutWindow* counted = nullptr;
  int refilled = 0;
};

TEST_F(Shortcuts, QuitRefreshAndHideActOncePerPressWhereverTheFocus)
{
  auto peer = test::peer(*window);
  Gtk::Widget* places[] = { peer.search_combo.get_entry(),
                            &peer.fav_button,
                            &peer.tree_view };
  int round = 0;
  for (Gtk::Widget* place : places) {
    SCOPED_TRACE(place->get_name());
    focus(*place);
    ++round;
    // A tap, then a key held through three presses: two actions each.
    test::tap_key(*window, GDK_KEY_q, GDK_CONTROL_MASK);
    test::hold_key(*window, GDK_KEY_Q, GDK_CONTROL_MASK | GDK_SHIFT_MASK, 3);
    EXPECT_EQ(counted->quits, 2 * round);
    test::tap_key(*window, GDK_KEY_w, GDK_CONTROL_MASK);
    test::hold_key(*window, GDK_KEY_w, GDK_CONTROL_MASK, 3);
    EXPECT_EQ(counted->toggles, 2 * round);
    focus(*place);
    test::tap_key(*window, GDK_KEY_r, GDK_CONTROL_MASK);
    focus(*place);
    test::hold_key(*window, GDK_KEY_r, GDK_CONTROL_MASK, 3);
    EXPECT_EQ(refreshes(), 2 * round);
  }
  // The letters alone are typed, not taken.
  focus(*peer.search_combo.get_entry());
  test::tap_key(*window, GDK_KEY_q, 0);
  EXPECT_EQ(peer.search_combo.get_entry()->get_text(), "q");
  EXPECT_EQ(counted->quits, 6);
}

TEST_F(Shortcuts, ControlCCopiesTheSearchTextThereAndTheUriInTheList)
{
  auto peer = test::peer(*window);
  auto clipboard = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD);
  // A selected row does not make the search field copy its URI.
  test::select(*window, "urn:q:b");

  Gtk::Entry* entry = peer.search_combo.get_entry();
  focus(*entry);
  entry->set_text("Alpha filter");
  entry->select_region(0, 5);
  test::tap_key(*window, GDK_KEY_c, GDK_CONTROL_MASK);
  EXPECT_EQ(clipboard->wait_for_text(), "Alpha");

  entry->set_text("");
  test::select(*window, "urn:q:b");
  focus(peer.tree_view);
  test::tap_key(*window, GDK_KEY_c, GDK_CONTROL_MASK);
  EXPECT_EQ(clipboard->wait_for_text(), "urn:q:b");
  EXPECT_EQ(counted->quits + counted->toggles, 0);
}

TEST_F(Shortcuts, FromTypingToTheLaunchMenuByKeyboard)
{
  auto peer = test::peer(*window);
  // Control+F leads into the field from anywhere.
  focus(peer.fav_button);
  test::tap_key(*window, GDK_KEY_f, GDK_CONTROL_MASK);
  Gtk::Entry* entry = peer.search_combo.get_entry();
  ASSERT_EQ(window->get_focus(), entry);
  test::tap_key(*window, GDK_KEY_b, 0);
  EXPECT_EQ(test::names(*window), std::vector<std::string>{ "Beta" });

  // Down leaves the typed text alone and goes to the first row.
  test::tap_key(*window, GDK_KEY_Down, 0);
  EXPECT_EQ(entry->get_text(), "b");
  ASSERT_EQ(window->get_focus(), &peer.tree_view);
  ASSERT_TRUE(peer.selection->get_selected());
  EXPECT_EQ(peer.selection->get_selected()->get_value(peer.columns.uri),
            "urn:q:b");

  // Return there opens the launch menu below the row, not at the pointer;
  // the rows are where the window manager has put the window by then.
  int placed_x = -1;
  int placed_y = -1;
  ASSERT_TRUE(test::pump_until([&] {
    int x = 0;
    int y = 0;
    peer.tree_view.get_bin_window()->get_origin(x, y);
    const bool settled = x == placed_x && y == placed_y;
    placed_x = x;
    placed_y = y;
    g_usleep(20000);
    return settled;
  }));
  test::tap_key(*window, GDK_KEY_Return, 0);
  Gtk::Menu* menu = test::shown_menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(test::pump_until([menu] { return menu->get_mapped(); }));
  int menu_x = 0;
  int menu_y = 0;
  menu->get_toplevel()->get_window()->get_origin(menu_x, menu_y);
  Gdk::Rectangle cell;
  peer.tree_view.get_cell_area(
    Gtk::TreeModel::Path("0"), *peer.tree_view.get_column(0), cell);
  int rows_x = 0;
  int rows_y = 0;
  peer.tree_view.get_bin_window()->get_origin(rows_x, rows_y);
  EXPECT_EQ(menu_y, rows_y + cell.get_y() + cell.get_height());
  EXPECT_NEAR(menu_x, rows_x + cell.get_x(), 1);
  menu->popdown();

  // Return in the field does the same as Down.
  focus(*entry);
  test::tap_key(*window, GDK_KEY_Return, 0);
  EXPECT_EQ(window->get_focus(), &peer.tree_view);
}

} // namespace
} // namespace quillon
