// The catalogue scan and Refresh. A start or Refresh whose bundles match the
// catalogue cache shows the cache's rows at once; otherwise a child process
// reads the bundles and makes the cache first. The window's own lilv world
// is read on a thread after the rows are shown, and the rows get their
// plugins when it is done.

#include "app/plugin_list.h"
#include "catalogue/cache_file.h"
#include "catalogue/cached_scan.h"
#include "catalogue/lv2_path.h"
#include "catalogue/scan_child.h"
#include "catalogue/world_load.h"
#include "common/diagnostics.h"
#include "marks/mark_set.h"

#include <cstdlib>
#include <glib/gi18n.h>
#include <glibmm/miscutils.h>

namespace quillon {

void
LV2PluginList::scan_plugins()
{
  const char* lv2_path = std::getenv("LV2_PATH");
  const auto absolute_path =
    catalogue::absolute_lv2_path(lv2_path, Glib::get_current_dir());
  const char* search_path = absolute_path ? absolute_path->c_str() : lv2_path;

  // A load still under way or still to start belongs to the world being
  // replaced.
  world_load_start.disconnect();
  if (world_load)
    world_load->take();
  world_load.reset();
  world_pending = true;
  if (!retired_world)
    retired_world = std::move(world);
  world.reset();
  plugins = nullptr;

  auto scan = std::make_unique<catalogue::CachedScan>(search_path, nullptr);
  searched_directories = scan->searched();
  // A bundle that stopped the reader once stays out until its files change.
  unreadable_bundles = scan->unreadable();
  auto records = scan->read();
  catalogue_cached = records.has_value();
  catalogue_reused = 0;
  if (!records) {
    // lilv reads the bundles in a child process first, and the child makes
    // the cache: a bundle whose description crashes the reader ends the
    // child, not the window, and is left out from then on.
    catalogue::ChildScan child =
      catalogue::read_in_child(search_path, scan->walked(), unreadable_bundles);
    unreadable_bundles = std::move(child.left_out);
    for (const std::string& bundle : child.found)
      diagnostic(_("quillon: leaving out %s: its description could not be "
                   "read\n"),
                 bundle.c_str());
    if (!child.found.empty())
      scan->keep_unreadable(unreadable_bundles);
    if (child.finished && !scan->blocked_by_directory()) {
      records = scan->read();
      catalogue_reused = child.reused;
    }
  }
  if (records) {
    catalogue.restore(std::move(*records));
    pending_scan = std::move(scan);
    // After the window has been mapped and drawn.
    world_load_start = Glib::signal_idle().connect(
      [this] {
        start_world_load();
        return false;
      },
      Glib::PRIORITY_LOW);
  } else {
    // No cache could be made (the bundles were changing, or there is no
    // place for it): the window reads the bundles itself, those the child
    // found unreadable left out.
    start_world_load();
    world = world_load->take();
    world_pending = false;
    plugins = lilv_world_get_all_plugins(world.get());
    catalogue_reused = scan->build(catalogue, world.get(), plugins);
  }
  show_catalogue();
}

void
LV2PluginList::start_world_load()
{
  world_load = std::make_unique<catalogue::WorldLoad>(
    searched_directories, unreadable_bundles, std::move(retired_world));
  world_load->signal_loaded().connect(
    sigc::mem_fun(*this, &LV2PluginList::on_world_loaded));
}

void
LV2PluginList::on_world_loaded()
{
  if (!world_pending || !world_load)
    return;
  world = world_load->take();
  world_pending = false;
  plugins = lilv_world_get_all_plugins(world.get());
  const std::unique_ptr<catalogue::CachedScan> scan = std::move(pending_scan);
  // When the world agrees with the cache, attach() gives the entries their
  // plugins, and the rows read them from there.
  if (!catalogue.attach(plugins) && scan) {
    // The bundles changed after the cache was made after all: the rows
    // come from the world at once, and the cache is made anew.
    catalogue_reused = scan->build(catalogue, world.get(), plugins);
    catalogue_cached = false;
    show_catalogue();
    search_combo.remove_all();
    fill_class_list();
  }
  if (presets.waiting_for_presets())
    show_launch_menu(launch_menu_at_row);
}

void
LV2PluginList::show_catalogue()
{
  valid_count = 0;
  invalid_count = 0;
  Glib::ustring invalid_uris;
  class_labels.clear();
  {
    const marks::MarkSet favorite_set(favorites);
    const marks::MarkSet blacklist_set(blacklist);
    RowFill fill(*this, RowNames::scan);
    for (const auto& entry : catalogue.entries()) {
      const bool blacklisted = blacklist_set.contains_key(entry.uri_key);
      if (entry.named && !blacklisted) {
        fill.add(entry, favorite_set.contains_key(entry.uri_key), false);
        ++valid_count;
      } else if (!blacklisted) {
        // A plugin without a name: counted and reported, never listed, and
        // its class is not offered.
        ++invalid_count;
        invalid_uris += "\n";
        invalid_uris += entry.uri;
        continue;
      }
      class_labels.push_back(entry.class_label);
    }
    fill.commit();
  }
  for (const std::string& bundle : unreadable_bundles) {
    ++invalid_count;
    invalid_uris += "\n";
    invalid_uris += valid_text(bundle.c_str());
    invalid_uris += ": ";
    invalid_uris += _("its description could not be read");
  }

  tray_tooltip = catalogue::tray_text(valid_count, invalid_count, invalid_uris);
  if (status_icon)
    status_icon->set_tooltip_text(tray_tooltip);
  if (fav_button.get_active())
    on_fav_toggled();
  else if (bl_button.get_active())
    on_bl_toggled();
}

void
LV2PluginList::on_refresh()
{
  // Emptying the entry reports a change only when it held text; the flag
  // makes the search handler ignore exactly that change.
  if (!search_combo.get_entry()->get_text().empty())
    skip_search = true;
  catalogue.clear();
  search_combo.get_entry()->set_text("");
  skip_search = false;
  search_text.clear();
  search_words.clear();
  scan_plugins();
}

} // namespace quillon
