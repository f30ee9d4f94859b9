// A start from the catalogue cache against a full scan: after each change
// of the bundles, the start that sees it scans in full, and the next one,
// from the cache, shows byte for byte the same rows, order, tooltips, marks,
// class list and tray text. Hostile caches and an unwritable cache
// directory leave the window as a full scan makes it.

#include "app/plugin_list.h"
#include "catalogue/cache_file.h"
#include "support/cache_text.h"
#include "support/clock_ahead.h"
#include "support/files.h"
#include "support/lv2_fixture.h"
#include "support/main_loop.h"
#include "support/stderr_capture.h"
#include "support/ustring_printer.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

#include <fcntl.h>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace quillon {
namespace {

using test::port;

/// Everything of the window a user can see that the catalogue decides.
struct Shown
{
  std::vector<std::string> rows;
  std::vector<std::string> class_labels;
  std::string tray;
  bool operator==(const Shown& other) const
  {
    return rows == other.rows && class_labels == other.class_labels &&
           tray == other.tray;
  }
};

std::ostream&
operator<<(std::ostream& out, const Shown& shown)
{
  for (const auto& row : shown.rows)
    out << row << "\n";
  for (const auto& label : shown.class_labels)
    out << "class " << label << "\n";
  return out << "tray " << shown.tray;
}

Shown
shown_by(LV2PluginList& window)
{
  auto peer = test::peer(window);
  Shown shown;
  for (const auto& row : peer.list_store->children()) {
    shown.rows.push_back(row.get_value(peer.columns.uri).raw() + " | " +
                         row.get_value(peer.columns.name).raw() + " | " +
                         row.get_value(peer.columns.tooltip).raw() + " | " +
                         (row.get_value(peer.columns.favorite) ? "F" : "-") +
                         (row.get_value(peer.columns.blacklisted) ? "B" : "-"));
  }
  for (const auto& label : peer.class_labels)
    shown.class_labels.push_back(label.raw());
  shown.tray = peer.tray_tooltip.raw();
  return shown;
}

/// The program's own diagnostics; lilv's warnings about nameless plugins
/// come with every full scan.
int
own_lines(const test::StderrCapture& errors)
{
  int lines = 0;
  std::istringstream in(errors.text_so_far());
  for (std::string line; std::getline(in, line);)
    lines += line.rfind("quillon: ", 0) == 0 ? 1 : 0;
  return lines;
}

/// Starts over the fixture's bundles and marks. The wall clock runs a second
/// ahead: every change a test makes is old enough for a cache.
class CatalogueCache : public test::WindowFixture
{
protected:
  void SetUp() override
  {
    std::string pattern = fs::temp_directory_path() / "quillon-cache-XXXXXX";
    ASSERT_TRUE(g_mkdtemp(pattern.data()));
    cache_home = pattern;
    setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
    write_marks({ "urn:q:b", "urn:q:gone" }, { "urn:q:c", "urn:q:d" });
    fixture.add_simple_plugin(
      "a",
      "urn:q:a",
      "Alpha Delay",
      "lv2:DelayPlugin",
      port(0, "lv2:AudioPort, lv2:InputPort") + " ; " +
        port(1, "lv2:AudioPort, lv2:OutputPort") + " ; " +
        port(
          2, "atom:AtomPort, lv2:InputPort", "atom:supports midi:MidiEvent"));
    fixture.add_plugin("b",
                       "urn:q:b",
                       "a lv2:Plugin, lv2:ReverbPlugin ; doap:name \"Beta "
                       "Reverb - with a name too long\" ; "
                       "doap:maintainer [ foaf:name \"B <Maker> & Co\" ] ; " +
                         port(0, "lv2:AudioPort, lv2:OutputPort"));
    fixture.add_simple_plugin("c", "urn:q:c", "Blacklisted");
    fixture.add_plugin("d",
                       "urn:q:d",
                       "a lv2:Plugin ; " +
                         port(0, "lv2:ControlPort, lv2:InputPort"));
    fixture.add_plugin("e",
                       "urn:q:e",
                       "a lv2:Plugin ; " +
                         port(0, "lv2:ControlPort, lv2:InputPort"));
  }

  void TearDown() override
  {
    unsetenv("XDG_CACHE_HOME");
    std::error_code ignored;
    fs::remove_all(cache_home, ignored);
    WindowFixture::TearDown();
  }

  std::string cache_file() const
  {
    return cache_home + "/quillon/" + catalogue::cache_file_name;
  }

  /// A start; `cached` tells whether it came from the cache, `reused` how
  /// many plugins it did not read again after a change.
  Shown start(bool& cached, std::size_t* reused = nullptr)
  {
    build();
    cached = test::peer(*window).catalogue_cached;
    if (reused)
      *reused = test::peer(*window).catalogue_reused;
    const Shown shown = shown_by(*window);
    window.reset();
    return shown;
  }

  /// The start after a change reads what the change touched, and shows
  /// what a full scan shows; the next one comes from the cache and shows
  /// the same. Returns how many plugins the start after the change kept.
  std::size_t expect_cache_agrees(const std::string& what)
  {
    bool cached = true;
    std::size_t reused = 0;
    const Shown after_change = start(cached, &reused);
    EXPECT_FALSE(cached) << what << ": the change was not seen";
    std::error_code ignored;
    fs::remove_all(cache_home + "/quillon", ignored);
    const Shown scanned = start(cached);
    EXPECT_EQ(after_change, scanned) << what << ": not as a full scan";
    const Shown from_cache = start(cached);
    EXPECT_TRUE(cached) << what;
    EXPECT_EQ(from_cache, scanned) << what;
    return reused;
  }

  void rewrite_keeping_size_and_time(const std::string& file,
                                     const std::string& from,
                                     const std::string& to)
  {
    ASSERT_EQ(from.size(), to.size());
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    std::string text = test::read_file(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    test::write_file(file, text);
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }

  std::string cache_home;
  const test::ClockAhead ahead;
};

TEST_F(CatalogueCache, AgreesWithAFullScanAfterEveryChange)
{
  expect_cache_agrees("the first start");
  const std::string a_ttl = fixture.path() + "/a.lv2/a.ttl";
  rewrite_keeping_size_and_time(a_ttl, "Alpha Delay", "Alpha Delai");
  // The other four plugins are not read again.
  EXPECT_EQ(expect_cache_agrees("a name edited, same size and time"), 4u);

  fixture.add_simple_plugin("f", "urn:q:f", "Added");
  expect_cache_agrees("a bundle added");
  fixture.remove_bundle("f");
  expect_cache_agrees("a bundle removed");
  fs::rename(fixture.path() + "/e.lv2", fixture.path() + "/renamed.lv2");
  expect_cache_agrees("a bundle renamed");
  // urn:q:b's data moves into a bundle of its own; then a new bundle
  // describes urn:q:c too, under another name.
  fixture.add_simple_plugin("b2", "urn:q:b", "Beta Moved");
  fixture.remove_bundle("b");
  expect_cache_agrees("a plugin moved between bundles");
  fixture.add_simple_plugin("c0", "urn:q:c", "Another C");
  expect_cache_agrees("a bundle describing another's plugin");
  fixture.append_manifest("namer", "<urn:q:d> doap:name \"Alias\" .");
  expect_cache_agrees("a manifest naming another bundle's plugin");

  // Presets of urn:q:a in a bundle of their own.
  fixture.append_manifest(
    "presets",
    "<urn:q:preset> a pset:Preset ; lv2:appliesTo <urn:q:a> ; "
    "rdfs:label \"Warm\" ; rdfs:seeAlso <warm.ttl> .");
  fixture.write("presets",
                "warm.ttl",
                std::string(test::turtle_prefixes) +
                  "<urn:q:preset> a pset:Preset ; lv2:appliesTo <urn:q:a> ; "
                  "rdfs:label \"Warm\" .\n");
  expect_cache_agrees("a presets bundle added");

  // A class of another bundle, then its label changed.
  fixture.append_manifest(
    "classes",
    "<urn:q:Class> a rdfs:Class ; rdfs:subClassOf lv2:Plugin ; "
    "rdfs:label \"Old Class\" .");
  fixture.add_simple_plugin("g", "urn:q:g", "Of a class", "<urn:q:Class>");
  expect_cache_agrees("a plugin of a class from another bundle");
  rewrite_keeping_size_and_time(
    fixture.path() + "/classes.lv2/manifest.ttl", "Old Class", "New Class");
  expect_cache_agrees("that class's label changed");

  // A plugin that loses its name, then gets it back.
  rewrite_keeping_size_and_time(
    fixture.path() + "/g.lv2/g.ttl", "doap:name", "doap:nome");
  expect_cache_agrees("a plugin turned invalid");
  rewrite_keeping_size_and_time(
    fixture.path() + "/g.lv2/g.ttl", "doap:nome", "doap:name");
  expect_cache_agrees("the plugin valid again");
}

TEST_F(CatalogueCache, SearchPathOrderLanguageAndLaunchData)
{
  // The same URI in a second directory, with another name: which one
  // lilv takes depends on the order of the search path.
  const std::string other = cache_home + "/other";
  fs::create_directories(other + "/a2.lv2");
  test::write_file(other + "/a2.lv2/manifest.ttl",
                   std::string(test::turtle_prefixes) +
                     "<urn:q:a> a lv2:Plugin ; rdfs:seeAlso <a2.ttl> .\n");
  test::write_file(
    other + "/a2.lv2/a2.ttl",
    std::string(test::turtle_prefixes) +
      "<urn:q:a> a lv2:Plugin, lv2:EQPlugin ; doap:name \"Second\"@en, "
      "\"Zweites\"@de ; " +
      port(0, "lv2:AudioPort, lv2:InputPort") + " .\n");
  setenv("LV2_PATH", (other + ":" + fixture.path()).c_str(), 1);
  expect_cache_agrees("a second directory first");
  setenv("LV2_PATH", (fixture.path() + ":" + other).c_str(), 1);
  expect_cache_agrees("the second directory last");
  setenv("LV2_PATH", (other + ":" + fixture.path()).c_str(), 1);

  // lilv picks translated names by LANG: the cache must not keep them.
  setenv("LANG", "de_DE.UTF-8", 1);
  expect_cache_agrees("LANG changed");
  unsetenv("LANG");
  expect_cache_agrees("LANG unset");

  // Rows from the cache hold plugins of the new world, which still loads
  // their data on demand: the presets of the launch menu are found.
  fixture.append_manifest(
    "presets",
    "<urn:q:preset> a pset:Preset ; lv2:appliesTo <urn:q:b> ; "
    "rdfs:label \"Warm\" .");
  {
    LV2PluginList scanned;
  }
  build();
  const test::WindowPeer peer = test::peer(*window);
  ASSERT_TRUE(peer.catalogue_cached);
  // The rows are up before lilv has read the bundles. A launch menu opened
  // now offers "Default" and gets the presets once they are read.
  EXPECT_TRUE(peer.world_pending);
  for (const auto& row : peer.list_store->children())
    if (row.get_value(peer.columns.uri) == "urn:q:b")
      peer.selection->select(row);
  window->show_launch_menu();
  EXPECT_TRUE(peer.presets.waiting_for_presets());
  ASSERT_TRUE(world_read());
  ASSERT_TRUE(peer.catalogue_cached);
  const LilvPlugins* all = lilv_world_get_all_plugins(peer.world.get());
  const NodePtr preset_class(
    lilv_new_uri(peer.world.get(), "http://lv2plug.in/ns/ext/presets#Preset"));
  int checked = 0;
  for (const auto& row : peer.list_store->children()) {
    const LilvPlugin* plugin = row.get_value(peer.columns.plugin);
    const NodePtr uri(
      lilv_new_uri(peer.world.get(), row.get_value(peer.columns.uri).c_str()));
    EXPECT_EQ(plugin, lilv_plugins_get_by_uri(all, uri.get()));
    if (row.get_value(peer.columns.uri) == "urn:q:b") {
      const NodesPtr presets(
        lilv_plugin_get_related(plugin, preset_class.get()));
      EXPECT_EQ(lilv_nodes_size(presets.get()), 1u);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 1);
  EXPECT_FALSE(peer.presets.waiting_for_presets());
  ASSERT_EQ(peer.preset_store->children().size(), 1u);
  Glib::ustring label;
  peer.preset_store->children().begin()->get_value(0, label);
  EXPECT_EQ(label, "Warm");
}

TEST_F(CatalogueCache, AWorldThatDisagreesWithTheCacheReplacesItsRows)
{
  bool cached = true;
  const Shown reference = start(cached);
  // The same key, one plugin fewer: the rows shown at once lack it, and
  // the world read meanwhile brings it back.
  const std::string good = test::read_file(cache_file());
  const std::size_t header = catalogue::cache_header({}).size();
  catalogue::Digest key;
  std::copy(good.begin() + std::ptrdiff_t(header - key.size()),
            good.begin() + std::ptrdiff_t(header),
            key.begin());
  auto parsed = catalogue::parse_cache(good, key);
  ASSERT_EQ(parsed.verdict, catalogue::CacheVerdict::usable);
  parsed.records.erase(parsed.records.begin());
  test::write_file(cache_file(), test::encode_cache(key, parsed.records));
  build();
  EXPECT_TRUE(test::peer(*window).catalogue_cached);
  EXPECT_NE(shown_by(*window).rows, reference.rows);
  ASSERT_TRUE(world_read());
  EXPECT_FALSE(test::peer(*window).catalogue_cached);
  EXPECT_EQ(shown_by(*window).rows, reference.rows);
  EXPECT_EQ(test::peer(*window).search_combo.get_model()->children().size(),
            reference.class_labels.size());
  window.reset();
  EXPECT_EQ(test::read_file(cache_file()), good);
}

TEST_F(CatalogueCache, TheCacheHoldsNoTranslatedOrCollatedText)
{
  build();
  window.reset();
  const std::string bytes = test::read_file(cache_file());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("Audio Inputs"), std::string::npos);
  EXPECT_EQ(bytes.find("\nby "), std::string::npos);
  // The author is kept raw, not as the tooltip's markup.
  EXPECT_NE(bytes.find("B <Maker> & Co"), std::string::npos);
  EXPECT_EQ(bytes.find("&amp;"), std::string::npos);
}

TEST_F(CatalogueCache, RealPluginsAgree)
{
  unsetenv("LV2_PATH");
  bool cached = true;
  const Shown scanned = start(cached);
  ASSERT_GT(scanned.rows.size(), 100u)
    << "the LV2 plugin packages of the test set-up are missing";
  EXPECT_FALSE(cached);
  const Shown from_cache = start(cached);
  EXPECT_TRUE(cached);
  EXPECT_EQ(from_cache, scanned);
}

TEST_F(CatalogueCache, GeneratedPluginsAgreeInEveryView)
{
  const char* classes[] = { "lv2:DelayPlugin",
                            "lv2:ReverbPlugin",
                            "lv2:InstrumentPlugin",
                            "lv2:EQPlugin" };
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    if (i % 37 == 0) {
      fixture.add_plugin("gen" + n,
                         "urn:q:gen" + n,
                         "a lv2:Plugin ; " +
                           port(0, "lv2:ControlPort, lv2:InputPort"));
      continue;
    }
    std::string ports;
    for (int p = 0; p < i % 5; ++p)
      ports += (p ? " ; " : "") + port(p,
                                       p % 2 ? "lv2:AudioPort, lv2:OutputPort"
                                             : "lv2:AudioPort, lv2:InputPort");
    const std::string name = i % 11 == 0 ? " - Dash first and long enough"
                             : i % 7 == 0
                               ? "Gen " + n + " - cut off after the dash"
                               : "Gén \xc3\xa9" + n;
    fixture.add_simple_plugin(
      "gen" + n, "urn:q:gen" + n, name, classes[i % 4], ports);
  }
  std::unique_ptr<LV2PluginList> scanned = std::make_unique<LV2PluginList>();
  std::unique_ptr<LV2PluginList> from_cache = std::make_unique<LV2PluginList>();
  ASSERT_FALSE(test::peer(*scanned).catalogue_cached);
  ASSERT_TRUE(test::peer(*from_cache).catalogue_cached);
  EXPECT_EQ(shown_by(*from_cache), shown_by(*scanned));
  for (auto* each : { scanned.get(), from_cache.get() })
    test::peer(*each).fav_button.set_active(true);
  EXPECT_EQ(shown_by(*from_cache), shown_by(*scanned));
  for (auto* each : { scanned.get(), from_cache.get() })
    test::peer(*each).bl_button.set_active(true);
  EXPECT_EQ(shown_by(*from_cache), shown_by(*scanned));
  for (auto* each : { scanned.get(), from_cache.get() }) {
    test::peer(*each).bl_button.set_active(false);
    test::peer(*each).search_combo.get_entry()->set_text("gén é1");
  }
  EXPECT_EQ(shown_by(*from_cache), shown_by(*scanned));
  // Refresh with nothing changed comes from the cache too.
  for (auto* each : { scanned.get(), from_cache.get() })
    test::peer(*each).refresh_button.clicked();
  EXPECT_TRUE(test::peer(*scanned).catalogue_cached);
  EXPECT_EQ(shown_by(*from_cache), shown_by(*scanned));
}

TEST_F(CatalogueCache, HostileCachesGiveAFullScanAndOneLine)
{
  bool cached = true;
  const Shown reference = start(cached);
  const std::string good = test::read_file(cache_file());
  ASSERT_FALSE(good.empty());

  const auto replaced = [&](const std::string& what,
                            const std::function<void()>& place) {
    std::error_code ignored;
    fs::remove_all(cache_file(), ignored);
    place();
    const test::StderrCapture errors;
    bool from_cache = true;
    const Shown shown = start(from_cache);
    EXPECT_FALSE(from_cache) << what;
    EXPECT_EQ(shown, reference) << what;
    EXPECT_EQ(own_lines(errors), 1) << what << ": " << errors.text_so_far();
  };
  const auto bytes = [&](const std::string& content) {
    return [this, content] { test::write_file(cache_file(), content); };
  };
  replaced("random bytes",
           bytes("\x7f"
                 "ELF random \x01\x02\xff"));
  replaced("cut short", bytes(good.substr(0, good.size() / 2)));
  std::string flipped = good;
  flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x20);
  replaced("one bit changed", bytes(flipped));
  replaced("a symbolic link", [&] {
    const std::string real = cache_home + "/real";
    test::write_file(real, good);
    fs::create_symlink(real, cache_file());
  });
  replaced("a directory", [&] { fs::create_directories(cache_file()); });
  replaced("1 GiB of zeros", [&] {
    test::write_file(cache_file(), "");
    fs::resize_file(cache_file(), std::uintmax_t(1) << 30);
  });
  // After each, the next start is cached again, but for the directory,
  // which stays where the file should be.
  fs::remove_all(cache_file());
  start(cached);
  start(cached);
  EXPECT_TRUE(cached);
}

TEST_F(CatalogueCache, AFullDiskOrAReadOnlyDirectoryLeavesTheWindowWorking)
{
  bool cached = true;
  const Shown reference = start(cached);
  fs::remove_all(cache_home + "/quillon");
  fs::create_directories(cache_home + "/quillon");
  // A file system with room for nothing but the directory.
  ASSERT_EQ(mount("tmpfs",
                  (cache_home + "/quillon").c_str(),
                  "tmpfs",
                  0,
                  "size=4k,mode=0700"),
            0)
    << "the test runs in the sandbox's own mount namespace";
  test::write_file(cache_home + "/quillon/filler", std::string(8192, 'x'));
  {
    const test::StderrCapture errors;
    EXPECT_EQ(start(cached), reference);
    EXPECT_FALSE(cached);
    EXPECT_EQ(own_lines(errors), 1) << errors.text_so_far();
  }
  EXPECT_FALSE(fs::exists(cache_file()));
  // Read-only: the same.
  fs::remove(cache_home + "/quillon/filler");
  ASSERT_EQ(mount(nullptr,
                  (cache_home + "/quillon").c_str(),
                  nullptr,
                  MS_REMOUNT | MS_RDONLY,
                  "size=4k,mode=0700"),
            0);
  {
    const test::StderrCapture errors;
    EXPECT_EQ(start(cached), reference);
    EXPECT_FALSE(cached);
    EXPECT_EQ(own_lines(errors), 1) << errors.text_so_far();
  }
  umount((cache_home + "/quillon").c_str());
}

} // namespace
} // namespace quillon
