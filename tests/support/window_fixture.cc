/*
 * Drives a CountingWindow as a user does. open writes the mark files, builds the window and pumps
 * the main loop until its world is read. The other helpers then select rows, choose from the
 * launch menu, emit check-box toggles, set the search text and read tooltips through WindowPeer.
 * TearDown destroys the window, runs its pending work and removes both mark files, so no test
 * leaves state for the next.
 */
#include "support/window_fixture.h"

#include "support/deadline.h"
#include "support/files.h"
#include "support/main_loop.h"
#include "support/menu_probe.h"
#include "support/window_peer.h"

#include <filesystem>
#include <gtk/gtk.h>
#include <set>
#include <sstream>

namespace quillon::test {

void
WindowFixture::TearDown()
{
  window.reset();
  pump_pending();
  // With two empty lists this removes both mark files and writes neither.
  write_marks({}, {});
}

void
WindowFixture::write_marks(const std::vector<std::string>& favorites,
                           const std::vector<std::string>& blacklist)
{
  const std::string config = Glib::get_user_config_dir();
  std::filesystem::create_directories(config);
  for (const auto& [name, marks] :
       { std::pair(config + "/quillon.conf", favorites),
         std::pair(config + "/quillon.back", blacklist) }) {
    std::error_code ignored;
    // Each file is removed first and rewritten only when its list has entries; a missing file is
    // not an error.
    std::filesystem::remove(name, ignored);
    std::string text;
    // Each URI ends in a line feed: {"a", "b"} gives "a\nb\n".
    for (const auto& mark : marks)
      text += mark + "\n";
    if (!marks.empty())
      write_file(name, text);
  }
}

void
WindowFixture::open(const std::vector<std::string>& favorites,
                    const std::vector<std::string>& blacklist)
{
  // A scan that does not end fails the program at once.
  const Deadline deadline(120, "opening the window over the fixture");
  // The files are on disk before build, so the scan starts with these marks.
  write_marks(favorites, blacklist);
  build();
  // The rows get their plugins once the window's own world is read; the
  // time before that is CatalogueCache's to test.
  world_read(60000);
}

bool
WindowFixture::world_read(int timeout_ms) const
{
  // Polls the peer's world_pending flag between main-loop iterations; once it is false, the world
  // has been read.
  return pump_until([this] { return !peer(*window).world_pending; },
                    timeout_ms);
}

Gtk::Menu*
WindowFixture::launch_menu(const std::string& uri)
{
  select(uri);
  window->show_launch_menu();
  Gtk::Menu* const menu = shown_menu();
  // EXPECT_NE records the failure but lets the null through to the caller.
  EXPECT_NE(menu, nullptr) << "no launch menu for " << uri;
  return menu;
}

void
WindowFixture::launch(const std::string& uri, const std::string& label)
{
  // When no menu showed, launch_menu has already recorded the failure, and nothing is chosen.
  if (Gtk::Menu* const menu = launch_menu(uri))
    choose(menu, item_of(menu, label));
}

void
WindowFixture::click_box(const std::string& uri, int column)
{
  const std::string path = path_of(uri);
  // ASSERT_FALSE returns from this void helper at once, so no toggle is emitted for a missing row.
  ASSERT_FALSE(path.empty()) << uri << " is not listed";
  auto* cell = test::peer(*window).tree_view.get_column_cell_renderer(column);
  // The renderer's toggled signal takes the row path as a string, such as "3".
  g_signal_emit_by_name(cell->gobj(), "toggled", path.c_str());
}

void
WindowFixture::search(const std::string& text)
{
  test::peer(*window).search_combo.get_entry()->set_text(text);
}

std::string
WindowFixture::tooltip_of(const std::string& uri) const
{
  const Gtk::TreeModel::Row row = row_of(uri);
  // A missing row yields "", after row_of has recorded the failure.
  return row ? row.get_value(test::peer(*window).columns.tooltip) : "";
}

namespace {

std::set<GtkWidget*>
toplevel_windows()
{
  std::set<GtkWidget*> windows;
  // The list is new, but the windows in it are not referenced, so only the list itself is freed.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    windows.insert(GTK_WIDGET(l->data));
  g_list_free(toplevels);
  return windows;
}

void
find_label(GtkWidget* widget, gpointer found)
{
  // Keeps the last label met in a depth-first walk; gtk_container_forall also visits internal
  // children.
  if (GTK_IS_LABEL(widget))
    *static_cast<GtkWidget**>(found) = widget;
  else if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), find_label, found);
}

} // namespace

std::string
WindowFixture::shown_tooltip(const std::string& uri)
{
  const std::string path = path_of(uri);
  if (path.empty()) {
    ADD_FAILURE() << uri << " is not listed";
    return "";
  }
  test::peer(*window).tree_view.set_cursor(Gtk::TreePath(path));
  // A tooltip makes its own popup window with a label in it; the view's
  // handler fills that label as it does before the toolkit shows it.
  const std::set<GtkWidget*> before = toplevel_windows();
  GtkTooltip* tooltip = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
  GtkWidget* label = nullptr;
  // Only toplevels that appeared after the GtkTooltip was made are searched, so labels in the main
  // window are not picked up.
  for (GtkWidget* popup : toplevel_windows())
    if (!before.count(popup))
      find_label(popup, &label);
  gboolean shown = FALSE;
  // The x and y of 0 with keyboard mode TRUE make the view answer for the cursor row; shown
  // receives the handler's answer.
  g_signal_emit_by_name(test::peer(*window).tree_view.gobj(),
                        "query-tooltip",
                        0,
                        0,
                        TRUE,
                        tooltip,
                        &shown);
  std::string text;
  if (!label)
    ADD_FAILURE() << "no tooltip label found";
  else if (shown)
    text = gtk_label_get_text(GTK_LABEL(label));
  g_object_unref(tooltip);
  return text;
}

bool
WindowFixture::reported(const std::string& uri) const
{
  // The first two lines hold the counts, then one invalid URI a line.
  std::istringstream lines(test::peer(*window).tray_tooltip.raw());
  std::string line;
  // An empty tooltip makes every getline fail, which gives false.
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line))
    if (line == uri)
      return true;
  return false;
}

} // namespace quillon::test
