// The window over the plugins Debian installs under /usr/lib/lv2: it lists
// what lilv's own lv2ls lists, less the plugins without a name.

#include "app/plugin_list.h"
#include "catalogue/port_summary.h"
#include "common/lilv_ptr.h"
#include "support/plugin_rows.h"
#include "support/ustring_printer.h"
#include "support/window_peer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace quillon {
namespace {

// Collects the URIs printed by lv2ls, one per line, into a set. If popen fails, the set is empty
// and the size assertion in the test fails.
std::set<std::string>
lv2ls_uris()
{
  std::set<std::string> uris;
  FILE* listing = popen("lv2ls 2>/dev/null", "r");
  if (!listing)
    return uris;
  char line[4096];
  while (std::fgets(line, sizeof line, listing)) {
    std::string uri(line);
    // fgets keeps the newline, and the last line may lack one, so it is stripped only when
    // present.
    if (!uri.empty() && uri.back() == '\n')
      uri.pop_back();
    uris.insert(uri);
  }
  pclose(listing);
  return uris;
}

TEST(RealPlugins, ListsWhatLilvListsInNameOrder)
{
  // With LV2_PATH unset, lv2ls and the window both search lilv's default locations.
  unsetenv("LV2_PATH");
  const std::set<std::string> expected = lv2ls_uris();
  // More than 100 plugins shows the system packages are present.
  ASSERT_GT(expected.size(), 100u)
    << "the LV2 plugin packages of the test set-up are missing";

  const auto window = std::make_unique<LV2PluginList>();
  std::set<std::string> listed;
  Glib::ustring previous;
  bool first = true;
  for (const auto& row : test::peer(*window).list_store->children()) {
    const Glib::ustring name = row.get_value(test::peer(*window).columns.name);
    const Glib::ustring tooltip =
      row.get_value(test::peer(*window).columns.tooltip);
    EXPECT_TRUE(name.validate());
    EXPECT_TRUE(tooltip.validate());
    EXPECT_FALSE(tooltip.empty());
    if (!first) {
      // Names must not decrease under ustring comparison, and neighbours must differ in their raw
      // bytes.
      EXPECT_LE(previous.compare(name), 0) << previous << " before " << name;
      // No two rows read alike (x42's mono and stereo variants).
      EXPECT_NE(previous.raw(), name.raw());
    }
    previous = name;
    first = false;
    listed.insert(row.get_value(test::peer(*window).columns.uri));
  }
  // Each valid plugin gives exactly one row, with a distinct URI.
  EXPECT_EQ(listed.size(), std::size_t(test::peer(*window).valid_count));
  // Valid plus invalid equals lv2ls's count, so every plugin lilv knows is counted once.
  EXPECT_EQ(std::size_t(test::peer(*window).valid_count +
                        test::peer(*window).invalid_count),
            expected.size());
  for (const auto& uri : listed)
    EXPECT_EQ(expected.count(uri), 1u) << uri;
  // Whatever lilv lists and the window does not is reported as nameless.
  for (const auto& uri : expected)
    if (!listed.count(uri)) {
      // Each missing URI appears in the tray tooltip at the start of its own line.
      EXPECT_NE(test::peer(*window).tray_tooltip.raw().find("\n" + uri),
                std::string::npos)
        << uri;
    }

  // A maker finds all of its plugins, whatever their names.
  for (const auto& [maker, prefix] :
       { std::pair{ "Steve Harris", "http://plugin.org.uk/swh-plugins/" },
         std::pair{ "gareus robin", "http://gareus.org/oss/lv2/" } }) {
    // Typing a maker filters the view. The count of that maker's URIs, matched by prefix, must be
    // the same in the filtered view as in the whole list, even for plugins whose names lack the
    // maker.
    test::peer(*window).search_combo.get_entry()->set_text(maker);
    const std::vector<std::string> found = test::uris(*window);
    const auto made = std::count_if(listed.begin(), listed.end(), [&](auto& u) {
      return u.rfind(prefix, 0) == 0;
    });
    EXPECT_GT(made, 10) << maker;
    EXPECT_EQ(std::count_if(found.begin(),
                            found.end(),
                            [&](auto& u) { return u.rfind(prefix, 0) == 0; }),
              made)
      << maker;
  }
}

TEST(RealPlugins, PortCountsAgreeWithLilvsPortObjects)
{
  unsetenv("LV2_PATH");
  // Two worlds over the same plugins: one counted the way the window does,
  // the other through the port objects lilv builds itself.
  const WorldPtr direct(lilv_world_new());
  const WorldPtr loaded(lilv_world_new());
  lilv_world_load_all(direct.get());
  lilv_world_load_all(loaded.get());
  // Each world gets its own PortClasses, built from that world.
  const catalogue::PortClasses direct_classes(direct.get());
  const catalogue::PortClasses loaded_classes(loaded.get());
  const LilvPlugins* direct_plugins = lilv_world_get_all_plugins(direct.get());
  const LilvPlugins* loaded_plugins = lilv_world_get_all_plugins(loaded.get());

  std::size_t with_ports = 0;
  LILV_FOREACH(plugins, i, loaded_plugins)
  {
    const LilvPlugin* reference = lilv_plugins_get(loaded_plugins, i);
    const LilvPlugin* plugin =
      lilv_plugins_get_by_uri(direct_plugins, lilv_plugin_get_uri(reference));
    // Every plugin of the loaded world must be found by URI in the direct world.
    ASSERT_NE(plugin, nullptr);
    const std::string expected = catalogue::port_summary_text(
      catalogue::count_loaded_ports(reference, loaded_classes));
    EXPECT_EQ(catalogue::port_summary_text(
                catalogue::count_ports(plugin, direct_classes)),
              expected)
      << lilv_node_as_uri(lilv_plugin_get_uri(reference));
    // Counts plugins whose summary is non-empty, so the check fails if both counting methods gave
    // nothing.
    with_ports += !expected.empty();
  }
  EXPECT_GT(with_ports, 100u);
}

} // namespace
} // namespace quillon
