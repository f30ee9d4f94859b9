// Debian's own hosts, found through Debian's PATH, where /bin and /usr/bin
// are one directory: each host offered once, the GTK 3 host chosen, and
// jalv.qt5 of 1.6, which cannot load a state, never handed a preset.

#include "catalogue/cache_file.h"
#include "support/files.h"
#include "support/main_loop.h"
#include "support/menu_probe.h"
#include "support/message_probe.h"
#include "support/plugin_rows.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Checks the window's host list and preset launches against Debian's own jalv hosts under Debian's
// PATH, in which /usr/bin comes before /bin. SetUp skips unless the system jalv, jalv.gtk3 and the
// swh amp bundle are installed. It then links that bundle into the fixture's plugin directory and
// swaps PATH before build(), so host discovery sees Debian's PATH; the destructor puts PATH back.
// One test reads the combo's rows through hosts(); the other forces jalv.qt5 and expects a message
// instead of a launch.
const char* const debian_path =
  "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
const char* const amp = "http://plugin.org.uk/swh-plugins/amp";

class DebianHosts : public test::WindowFixture
{
protected:
  void SetUp() override
  {
    for (const char* host : { "jalv", "jalv.gtk3" })
      if (access((std::string("/usr/bin/") + host).c_str(), X_OK) != 0)
        GTEST_SKIP() << "Debian's jalv package is not installed";
    if (!fs::exists("/usr/lib/lv2/amp-swh.lv2"))
      GTEST_SKIP() << "swh-lv2 is not installed";
    fs::create_symlink("/usr/lib/lv2/amp-swh.lv2",
                       fs::path(fixture.path()) / "amp-swh.lv2");
    saved_path = std::getenv("PATH");
    // This must come before build(), which finds the hosts; PATH is restored only in the
    // destructor, so it holds for the whole test.
    setenv("PATH", debian_path, 1);
    build();
    test::pump_pending();
  }
  ~DebianHosts() override
  {
    // This is empty when SetUp skipped before saving PATH, so PATH is left as it was.
    if (!saved_path.empty())
      setenv("PATH", saved_path.c_str(), 1);
  }

  std::vector<std::string> hosts()
  {
    std::vector<std::string> entries;
    // Reads column 0 of every row of the combo's model; a row with no text counts as an empty
    // string.
    GtkTreeModel* model = gtk_combo_box_get_model(
      GTK_COMBO_BOX(test::peer(*window).host_combo.gobj()));
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
      gchar* text = nullptr;
      gtk_tree_model_get(model, &iter, 0, &text, -1);
      entries.emplace_back(text ? text : "");
      g_free(text);
    }
    return entries;
  }

  std::string saved_path;
};

TEST_F(DebianHosts, EachHostOnceAndTheGtk3HostChosen)
{
  const std::vector<std::string> entries = hosts();
  // A host found both through /usr/bin and through /bin would count 2 here.
  for (const std::string& host : entries)
    EXPECT_EQ(std::count(entries.begin(), entries.end(), host), 1) << host;
  EXPECT_NE(std::find(entries.begin(), entries.end(), "jalv -s"),
            entries.end());
  EXPECT_EQ(test::peer(*window).host_combo.get_active_text(), "jalv.gtk3");
  EXPECT_EQ(test::peer(*window).interpreter, "jalv.gtk3");
}

TEST_F(DebianHosts, TheQt5HostOfJalv16IsNotHandedAPreset)
{
  if (access("/usr/bin/jalv.qt5", X_OK) != 0)
    GTEST_SKIP() << "jalv.qt5 is not installed";
  fixture.append_manifest("amp-preset",
                          std::string("<urn:q:loud> a pset:Preset ; "
                                      "lv2:appliesTo <") +
                            amp + "> ; rdfs:label \"Loud\" .");
  window->on_refresh();
  // Set directly on the window, bypassing the combo, as if the user had chosen it.
  test::peer(*window).interpreter = "jalv.qt5";
  launch(amp, "Loud");
  // Its help, asked without a display, names no way to load a state.
  ASSERT_TRUE(
    test::pump_until([] { return !test::shown_messages().empty(); }, 10000));
  const test::Message message = test::shown_messages().at(0);
  EXPECT_EQ(message.primary, "\u201cjalv.qt5\u201d cannot load presets");
  EXPECT_NE(message.secondary.find("Choose \u201cjalv.gtk3\u201d"),
            std::string::npos)
    << message.secondary;
  // Nothing is watched, so no host was started; the catalogue's hosts cache must contain "none ".
  EXPECT_EQ(test::peer(*window).hosts.watched(), 0u);
  EXPECT_NE(
    test::read_file(catalogue::cache_directory() + "/hosts").find("none "),
    std::string::npos);
}

} // namespace
} // namespace quillon
