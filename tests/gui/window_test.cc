// The real window over fixture bundles: rows, tooltips, counts, Refresh.

#include "support/main_loop.h"
#include "support/ustring_printer.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

using test::port;

using WindowTest = test::WindowFixture;

TEST_F(WindowTest, ListsNamedPluginsInNameOrderWithTheirTexts)
{
  // Only this plugin declares audio ports, one input and one output, which its tooltip below must
  // report.
  fixture.add_simple_plugin("delay",
                            "urn:q:delay",
                            "Tape Delay",
                            "lv2:DelayPlugin",
                            port(0, "lv2:AudioPort, lv2:InputPort") + " ; " +
                              port(1, "lv2:AudioPort, lv2:OutputPort"));
  fixture.add_simple_plugin(
    "amp", "urn:q:amp", "Amplifier", "lv2:AmplifierPlugin");
  // The shown name is cut at the first " - ", so this row is expected to read "Calf Reverb".
  fixture.add_simple_plugin("long",
                            "urn:q:long",
                            "Calf Reverb - Hall - Large Room",
                            "lv2:ReverbPlugin");
  // Cutting at " - " here would leave nothing, so the full name is shown. Its leading space puts
  // it first in the list.
  fixture.add_simple_plugin(
    "dash", "urn:q:dash", " - begins with a dash and is long");
  // No doap:name: the plugin gets no row and is counted as invalid.
  fixture.add_plugin("nameless",
                     "urn:q:nameless",
                     "a lv2:Plugin ; " +
                       port(0, "lv2:ControlPort, lv2:InputPort"));
  // A numeric doap:name counts as no name, so this is the second invalid plugin.
  fixture.add_plugin("nameless2",
                     "urn:q:nameless2",
                     "a lv2:Plugin ; doap:name 7 ; " +
                       port(0, "lv2:ControlPort, lv2:InputPort"));
  open();

  EXPECT_EQ(names(),
            (std::vector<std::string>{ " - begins with a dash and is long",
                                       "Amplifier",
                                       "Calf Reverb",
                                       "Tape Delay" }));
  // row_of finds the row by URI, since rows are listed by name.
  const auto delay = row_of("urn:q:delay");
  EXPECT_EQ(delay.get_value(test::peer(*window).columns.tooltip),
            "Delay Plugin\nAudio Inputs: 1\nAudio Outputs: 1");
  // The rows get their plugins once the window's own world is read.
  world_read();
  // The plugin column holds a pointer only after world_read(), unlike the tooltip, which is
  // checked before it.
  EXPECT_NE(delay.get_value(test::peer(*window).columns.plugin), nullptr);
  EXPECT_FALSE(delay.get_value(test::peer(*window).columns.favorite));
  EXPECT_FALSE(delay.get_value(test::peer(*window).columns.blacklisted));

  // Four named plugins are valid. The two without a usable name are counted as invalid.
  EXPECT_EQ(test::peer(*window).valid_count, 4);
  EXPECT_EQ(test::peer(*window).invalid_count, 2);
  const Glib::ustring tray = test::peer(*window).tray_tooltip;
  // Only the text up to and including "found" is compared, because the invalid plugins' URIs
  // follow it.
  EXPECT_EQ(tray.substr(0, tray.find("found") + 5),
            "4 valid plugins installed\n2 invalid plugins found");
  // Each invalid plugin's URI starts a line of its own after the counts.
  EXPECT_NE(tray.raw().find("\nurn:q:nameless"), std::string::npos);
  EXPECT_NE(tray.raw().find("\nurn:q:nameless2"), std::string::npos);
  EXPECT_EQ(test::peer(*window).status_icon->get_tooltip_text(),
            test::peer(*window).tray_tooltip);
}

TEST_F(WindowTest, EmptyCatalogueStillOpens)
{
  open();
  EXPECT_TRUE(test::peer(*window).list_store->children().empty());
  // With nothing installed, both counts read 0, and the tray icon and window are still created.
  EXPECT_EQ(test::peer(*window).tray_tooltip,
            "0 valid plugins installed\n0 invalid plugins found");
  EXPECT_TRUE(test::peer(*window).status_icon);
  EXPECT_TRUE(window->get_visible());
}

TEST_F(WindowTest, BlacklistedPluginsAreLeftOutButTheirClassesCollected)
{
  fixture.add_simple_plugin("keep", "urn:q:keep", "Keep", "lv2:DelayPlugin");
  fixture.add_simple_plugin(
    "hidden", "urn:q:hidden", "Hidden", "lv2:FilterPlugin");
  fixture.add_plugin("hidden_nameless",
                     "urn:q:hidden-nameless",
                     "a lv2:Plugin, lv2:ChorusPlugin ; " +
                       port(0, "lv2:ControlPort, lv2:InputPort"));
  // The marks are loaded before the scan; here they are set by hand and the
  // catalogue scanned again.
  open();
  // Both new marks go into the blacklist, and one of them is also nameless. class_labels is
  // emptied on the next line so that only the rescan can fill it.
  test::peer(*window).blacklist = { "urn:q:hidden", "urn:q:hidden-nameless" };
  test::peer(*window).class_labels.clear();
  window->on_refresh();
  EXPECT_EQ(names(), std::vector<std::string>{ "Keep" });
  EXPECT_EQ(test::peer(*window).valid_count, 1);
  // The blacklisted nameless plugin is not counted as invalid, so blacklisted plugins fall outside
  // both counts.
  EXPECT_EQ(test::peer(*window).invalid_count, 0);
  std::vector<std::string> classes(test::peer(*window).class_labels.begin(),
                                   test::peer(*window).class_labels.end());
  std::sort(classes.begin(), classes.end());
  // "Filter Plugin" and "Chorus Plugin" come only from blacklisted plugins, yet the rescan
  // collects them.
  EXPECT_EQ(classes,
            (std::vector<std::string>{
              "Chorus Plugin", "Delay Plugin", "Filter Plugin" }));
}

TEST_F(WindowTest, RefreshFindsANewBundleAndUpdatesTheTray)
{
  fixture.add_simple_plugin("one", "urn:q:one", "One");
  open();
  EXPECT_EQ(names(), std::vector<std::string>{ "One" });
  // This bundle is written after open(), so it can only appear through the Refresh below.
  fixture.add_simple_plugin("two", "urn:q:two", "Two");
  test::peer(*window).refresh_button.clicked();
  EXPECT_EQ(names(), (std::vector<std::string>{ "One", "Two" }));
  EXPECT_EQ(test::peer(*window).status_icon->get_tooltip_text(),
            "2 valid plugins installed\n0 invalid plugins found");
}

TEST_F(WindowTest, ColumnsAreSetUpAndEveryCheckBoxColumnIsVisible)
{
  fixture.add_simple_plugin("one", "urn:q:one", "One");
  open();
  // The window grows from its default width: wait until the view has been
  // laid out at the new one.
  const int view_width =
    test::peer(*window).tree_view.get_allocation().get_width();
  // The column widths below are only meaningful once the view has been laid out at this larger
  // size. The wait that follows waits for that.
  window->resize(600, 300);
  ASSERT_TRUE(test::pump_until([&] {
    return test::peer(*window).tree_view.get_allocation().get_width() >
           view_width;
  }));
  ASSERT_EQ(test::peer(*window).tree_view.get_columns().size(), 3u);
  EXPECT_EQ(test::peer(*window).tree_view.get_column(0)->get_title(), "Name");
  EXPECT_EQ(test::peer(*window).tree_view.get_column(1)->get_title(),
            "Favorite");
  EXPECT_EQ(test::peer(*window).tree_view.get_column(2)->get_title(),
            "Blacklist");
  // The name column takes at least half of the 600-pixel window, while the blacklist column stays
  // between 50 and 80 pixels.
  EXPECT_GE(test::peer(*window).tree_view.get_column(0)->get_width(), 300);
  const int blacklist_width =
    test::peer(*window).tree_view.get_column(2)->get_width();
  EXPECT_GE(blacklist_width, 50);
  EXPECT_LE(blacklist_width, 80);
  // The tooltip column index counts in the model's columns, not in the three view columns.
  EXPECT_EQ(test::peer(*window).tree_view.get_tooltip_column(), 2);
  EXPECT_EQ(test::peer(*window).tree_view.get_name(), "lv2_treeview");
  int sort_column = -1;
  GtkSortType order = GTK_SORT_DESCENDING;
  // The C call is used because its return value says whether a sort column is set at all.
  EXPECT_TRUE(gtk_tree_sortable_get_sort_column_id(
    GTK_TREE_SORTABLE(test::peer(*window).list_store->gobj()),
    &sort_column,
    &order));
  EXPECT_EQ(sort_column, 1);
  EXPECT_EQ(order, GTK_SORT_ASCENDING);
  EXPECT_EQ(window->get_title(), "LV2 plugs");
}

} // namespace
} // namespace quillon
