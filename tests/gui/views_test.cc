// The three views, the search and Refresh, over fixture bundles.

#include "support/main_loop.h"
#include "support/ustring_printer.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using Names = std::vector<std::string>;

// Each test starts from the same four plugins, each with its own class, so a search on one class
// label picks out exactly one plugin. The first list given to open() holds the favourites and the
// second holds the blacklist.
class Views : public test::WindowFixture
{
protected:
  // The bundles are written here, before any test calls open(), so the window's first scan already
  // sees all four plugins.
  void SetUp() override
  {
    fixture.add_simple_plugin(
      "reverb", "urn:q:reverb", "Hall Reverb", "lv2:ReverbPlugin");
    fixture.add_simple_plugin(
      "delay", "urn:q:delay", "Tape Delay", "lv2:DelayPlugin");
    fixture.add_simple_plugin(
      "chorus", "urn:q:chorus", "Chorus", "lv2:ChorusPlugin");
    fixture.add_simple_plugin(
      "both", "urn:q:both", "Both Marks", "lv2:FilterPlugin");
  }

  // The label reads " _All " while the favourites view is shown and "_Fav." otherwise. The button
  // then offers the way back to the full list.
  std::string fav_label() const
  {
    return test::peer(*window).fav_button.get_label();
  }
  std::string bl_label() const
  {
    return test::peer(*window).bl_button.get_label();
  }
};

TEST_F(Views, ButtonsSwitchBetweenTheThreeViews)
{
  open({ "urn:q:reverb", "urn:q:both" }, { "urn:q:delay", "urn:q:both" });
  // The full view leaves out both blacklisted plugins. Both Marks is also a favourite, so a
  // blacklist mark outweighs a favourite mark.
  EXPECT_EQ(names(), (Names{ "Chorus", "Hall Reverb" }));

  test::peer(*window).fav_button.set_active(true);
  // Both Marks is a favourite but is blacklisted, so the favourites view shows only Hall Reverb.
  EXPECT_EQ(names(), Names{ "Hall Reverb" });
  EXPECT_EQ(fav_label(), " _All ");

  // Turning the blacklist view on turns the favourites off, without a
  // second refill.
  window->fav_refills = window->bl_refills = 0;
  test::peer(*window).bl_button.set_active(true);
  EXPECT_EQ(names(), (Names{ "Both Marks", "Tape Delay" }));
  // One refill comes from the blacklist view. The favourites button is switched off as a side
  // effect, and that must not add a second refill.
  EXPECT_EQ(window->bl_refills, 1);
  EXPECT_EQ(window->fav_refills, 0);
  EXPECT_FALSE(test::peer(*window).fav_button.get_active());
  EXPECT_EQ(fav_label(), "_Fav.");
  EXPECT_EQ(bl_label(), " _All ");

  window->fav_refills = window->bl_refills = 0;
  test::peer(*window).fav_button.set_active(true);
  EXPECT_EQ(window->fav_refills, 1);
  EXPECT_EQ(window->bl_refills, 0);
  EXPECT_FALSE(test::peer(*window).bl_button.get_active());
  EXPECT_EQ(bl_label(), "_BL.");

  // Both buttons are now off, so the full view returns with the same two rows as at the start.
  test::peer(*window).fav_button.set_active(false);
  EXPECT_EQ(names(), (Names{ "Chorus", "Hall Reverb" }));
  EXPECT_EQ(fav_label(), "_Fav.");
}

TEST_F(Views, EmptyMarkListsGiveEmptyViews)
{
  // With no lists given, both mark lists are empty, and each view shows no rows rather than
  // failing.
  open();
  test::peer(*window).fav_button.set_active(true);
  EXPECT_TRUE(names().empty());
  test::peer(*window).bl_button.set_active(true);
  EXPECT_TRUE(names().empty());
}

TEST_F(Views, SearchMatchesNameClassAndUriInAnyCase)
{
  // Tape Delay is blacklisted in this test, which the "tape" search below relies on.
  open({}, { "urn:q:delay" });
  search("REVERB");
  EXPECT_EQ(names(), Names{ "Hall Reverb" });
  // Across the join of class label and URI.
  search("plugINURN:Q:CH");
  // The searched text is the class label joined straight to the URI, lowercased. For example,
  // "Chorus Plugin" + "urn:q:chorus" contains "pluginurn:q:ch".
  EXPECT_EQ(names(), Names{ "Chorus" });
  // A blacklisted plugin never matches.
  search("tape");
  EXPECT_TRUE(names().empty());
  search("");
  // An empty search shows every plugin that is not blacklisted, in name order.
  EXPECT_EQ(names(), (Names{ "Both Marks", "Chorus", "Hall Reverb" }));
}

TEST_F(Views, TheSearchNarrowsTheViewThatIsShown)
{
  open({ "urn:q:reverb", "urn:q:chorus" }, { "urn:q:delay", "urn:q:both" });
  test::peer(*window).fav_button.set_active(true);
  search("chorus");
  EXPECT_EQ(names(), Names{ "Chorus" });
  EXPECT_TRUE(test::peer(*window).fav_button.get_active());

  // A view change keeps the field's words applied.
  test::peer(*window).bl_button.set_active(true);
  // The field still holds "chorus", and neither blacklisted plugin matches it, so the blacklist
  // view comes up empty.
  EXPECT_TRUE(names().empty());
  search("ta");
  EXPECT_EQ(names(), Names{ "Tape Delay" });
  EXPECT_EQ(bl_label(), " _All ");
  test::peer(*window).bl_button.set_active(false);
  // Back in the favourites view with "ta" still applied: neither Hall Reverb nor Chorus contains
  // "ta" in its name, class label or URI.
  EXPECT_TRUE(names().empty());
  search("r");
  // "r" occurs in both favourites ("Chorus", "Hall Reverb"), so both rows come back.
  EXPECT_EQ(names(), (Names{ "Chorus", "Hall Reverb" }));
}

TEST_F(Views, NothingFoundTintsTheField)
{
  open();
  Gtk::Entry& field = *test::peer(*window).search_combo.get_entry();
  // The field's normal base colour is saved so the test can compare it after a failed search and
  // after a successful one.
  const Gdk::Color plain = field.get_style()->get_base(Gtk::STATE_NORMAL);
  search("no such plugin");
  EXPECT_TRUE(names().empty());
  EXPECT_NE(field.get_style()->get_base(Gtk::STATE_NORMAL).to_string(),
            plain.to_string());
  EXPECT_NE(field.get_tooltip_text(), "");
  search("chorus");
  EXPECT_EQ(field.get_style()->get_base(Gtk::STATE_NORMAL).to_string(),
            plain.to_string());
}

TEST_F(Views, RefreshClearsTheSearchWithoutSwallowingTheNext)
{
  open();
  search("chorus");
  EXPECT_EQ(names(), Names{ "Chorus" });
  window->search_changes = 0;
  test::peer(*window).refresh_button.clicked();
  EXPECT_EQ(test::peer(*window).search_combo.get_entry()->get_text(), "");
  // All four plugins are back because the search text was cleared along with the refill.
  EXPECT_EQ(names().size(), 4u);
  // skip_search must be clear after Refresh. If it stayed set, the user's next search would be
  // ignored.
  EXPECT_FALSE(test::peer(*window).skip_search);
  // The change that emptied the entry ran no search against the freed
  // world, and the next change is searched.
  search("tape");
  EXPECT_EQ(names(), Names{ "Tape Delay" });

  // With an empty entry Refresh reports no change: the next search must
  // not be swallowed either.
  search("");
  // The entry is already empty here, so clearing it raises no change signal, and the flag must not
  // be left set waiting for one.
  test::peer(*window).refresh_button.clicked();
  EXPECT_FALSE(test::peer(*window).skip_search);
  search("hall");
  EXPECT_EQ(names(), Names{ "Hall Reverb" });
}

TEST_F(Views, RefreshKeepsTheShownView)
{
  open({ "urn:q:chorus" }, { "urn:q:delay" });
  test::peer(*window).fav_button.set_active(true);
  test::peer(*window).refresh_button.clicked();
  EXPECT_EQ(names(), Names{ "Chorus" });
  // After Refresh, the favourites view is still shown and its button still offers the way back to
  // all plugins.
  EXPECT_EQ(fav_label(), " _All ");

  test::peer(*window).bl_button.set_active(true);
  test::peer(*window).refresh_button.clicked();
  EXPECT_EQ(names(), Names{ "Tape Delay" });
  EXPECT_EQ(bl_label(), " _All ");
  EXPECT_TRUE(test::peer(*window).bl_button.get_active());
}

TEST_F(Views, ClassListIsSortedAndUnique)
{
  // A second reverb plugin gives "Reverb Plugin" a second time, and the list must hold it only
  // once.
  fixture.add_simple_plugin(
    "reverb2", "urn:q:reverb2", "Plate", "lv2:ReverbPlugin");
  // A custom class whose label differs from "Reverb Plugin" only in case, so both labels are
  // expected in the list.
  fixture.append_manifest("custom",
                          "<urn:q:lower> a rdfs:Class ; rdfs:subClassOf "
                          "lv2:Plugin ; rdfs:label \"reverb plugin\" .");
  fixture.add_simple_plugin(
    "lower", "urn:q:lowerplugin", "Lower", "<urn:q:lower>");
  // Chorus is blacklisted here, yet "Chorus Plugin" is still expected in the class list.
  open({}, { "urn:q:chorus" });
  std::vector<std::string> offered;
  const auto model = test::peer(*window).search_combo.get_model();
  for (const auto& row : model->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    offered.push_back(text);
  }
  // A class that only blacklisted plugins have is offered too; labels
  // that differ in case are both offered, in the locale's order.
  std::vector<Glib::ustring> expected = { "Chorus Plugin",
                                          "Delay Plugin",
                                          "Filter Plugin",
                                          "reverb plugin",
                                          "Reverb Plugin" };
  // The expected order comes from Glib::ustring's own comparison, so the test does not fix whether
  // "reverb plugin" comes before "Reverb Plugin".
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(offered,
            std::vector<std::string>(expected.begin(), expected.end()));

  // Choosing a class searches for it.
  test::peer(*window).search_combo.set_active(2);
  EXPECT_EQ(test::peer(*window).search_combo.get_entry()->get_text(),
            "Filter Plugin");
  EXPECT_EQ(names(), Names{ "Both Marks" });
}

} // namespace
} // namespace quillon
