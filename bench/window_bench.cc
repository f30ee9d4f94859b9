// Times the window's own work over the installed (or LV2_PATH) plugins:
// the first scan, a Refresh with a full scan and one from the catalogue
// cache, a second window from the cache, search keystrokes and view
// toggles, each from the call to the main loop being idle again with the
// view updated; and a Refresh after one bundle changed. Where rows come from
// the cache before lilv has read the bundles, the time is until the rows
// are shown, and the next measure waits for lilv (untimed). Prints one
// "name seconds rows" line per measure (medians of repeats); run it without
// a cache for the first scan to be a full one.

#include "app/plugin_list.h"
#include "catalogue/cache_file.h"
#include "catalogue/scan_child.h"
#include "support/window_peer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtkmm/main.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

void
settle()
{
  while (Gtk::Main::events_pending())
    Gtk::Main::iteration(false);
}

double
timed(const std::function<void()>& action)
{
  const auto start = clock_type::now();
  action();
  settle();
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

/// Waits, untimed, until the window's rows have their plugins.
void
wait_for_world(quillon::LV2PluginList& window)
{
  while (quillon::test::peer(window).world_pending)
    Gtk::Main::iteration(true);
}

/// Changes one bundle, as an edit does, and waits until the change has
/// settled: the first manifest under LV2_PATH gets a new modification time,
/// or, with lilv's own search path, a bundle of no plugins in ~/.lv2 is
/// rewritten (the installed ones are left alone).
void
change_one_bundle()
{
  namespace fs = std::filesystem;
  if (const char* path = std::getenv("LV2_PATH")) {
    const std::string list(path);
    for (const auto& bundle :
         fs::directory_iterator(list.substr(0, list.find(':')))) {
      const fs::path manifest = bundle.path() / "manifest.ttl";
      if (fs::exists(manifest)) {
        utimensat(AT_FDCWD, manifest.c_str(), nullptr, 0);
        break;
      }
    }
  } else if (const char* home = std::getenv("HOME")) {
    static int round = 0;
    const fs::path bundle = fs::path(home) / ".lv2" / "quillon-bench.lv2";
    fs::create_directories(bundle);
    std::ofstream(bundle / "manifest.ttl") << "# round " << ++round << "\n";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

double
median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void
report(const char* name, double seconds, std::size_t rows)
{
  std::printf("%s %.4f %zu\n", name, seconds, rows);
  std::fflush(stdout);
}

} // namespace

int
main(int argc, char** argv)
{
  quillon::catalogue::run_catalogue_scan_if_asked();
  Gtk::Main toolkit(argc, argv);
  const int repeats = 5;
  std::unique_ptr<quillon::LV2PluginList> window;

  const double construct =
    timed([&window] { window = std::make_unique<quillon::LV2PluginList>(); });
  wait_for_world(*window);
  const auto rows = [&window] {
    return quillon::test::peer(*window).list_store->children().size();
  };
  report("window", construct, rows());

  const auto refresh = [&] {
    quillon::test::peer(*window).refresh_button.clicked();
  };
  const auto cached = [&window] {
    return quillon::test::peer(*window).catalogue_cached;
  };
  std::vector<double> full_refreshes;
  bool all_full = true;
  for (int i = 0; i < 2; ++i) {
    std::filesystem::remove_all(quillon::catalogue::cache_directory());
    full_refreshes.push_back(timed(refresh));
    wait_for_world(*window);
    all_full = all_full && !cached();
  }
  report(all_full ? "refresh_full" : "refresh_full_not_full",
         median(full_refreshes),
         rows());
  std::vector<double> refreshes;
  bool all_cached = true;
  for (int i = 0; i < repeats; ++i) {
    refreshes.push_back(timed(refresh));
    all_cached = all_cached && cached();
    wait_for_world(*window);
  }
  report(all_cached ? "refresh_cached" : "refresh_cached_not_cached",
         median(refreshes),
         rows());
  std::vector<double> changed_refreshes;
  for (int i = 0; i < repeats; ++i) {
    change_one_bundle();
    changed_refreshes.push_back(timed(refresh));
    wait_for_world(*window);
  }
  report("refresh_changed", median(changed_refreshes), rows());
  {
    std::unique_ptr<quillon::LV2PluginList> second;
    const double seconds =
      timed([&second] { second = std::make_unique<quillon::LV2PluginList>(); });
    wait_for_world(*second);
    report(quillon::test::peer(*second).catalogue_cached
             ? "window_cached"
             : "window_cached_not_cached",
           seconds,
           quillon::test::peer(*second).list_store->children().size());
  }

  Gtk::Entry* entry = quillon::test::peer(*window).search_combo.get_entry();
  const struct
  {
    const char* name;
    const char* text;
  } queries[] = { { "search_narrow", "reverb" },
                  { "search_broad", "a" },
                  { "search_empty", "" } };
  for (const auto& query : queries) {
    std::vector<double> times;
    std::size_t shown = 0;
    for (int i = 0; i < repeats; ++i) {
      // Start from another text so that every measure is a real change.
      entry->set_text(query.text[0] ? "" : "x");
      settle();
      times.push_back(timed([&] { entry->set_text(query.text); }));
      shown = rows();
    }
    report(query.name, median(times), shown);
  }

  entry->set_text("");
  settle();
  std::vector<double> to_view;
  std::vector<double> back;
  for (int i = 0; i < repeats; ++i) {
    to_view.push_back(
      timed([&] { quillon::test::peer(*window).bl_button.set_active(true); }));
    back.push_back(
      timed([&] { quillon::test::peer(*window).bl_button.set_active(false); }));
  }
  report("toggle_view", median(to_view), 0);
  report("toggle_all", median(back), rows());

  window.reset();
  return 0;
}
