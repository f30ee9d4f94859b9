// Starts the toolkit before the tests run; run under sandbox.sh.

#include "catalogue/cache_file.h"
#include "catalogue/scan_child.h"
#include "launch/host_files.h"
#include "launch/jack_probe.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <string>

// Xlib defines macros (None, Bool) that clash with GoogleTest: it comes last.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace {

/// Each test starts with no host remembered from an earlier one, and no
/// host program's help learnt.
class ForgetLaunches : public testing::EmptyTestEventListener
{
  void OnTestStart(const testing::TestInfo& /*test*/) override
  {
    std::error_code ignored;
    std::filesystem::remove_all(quillon::launch::state_directory(), ignored);
    std::filesystem::remove(quillon::catalogue::cache_directory() + "/hosts",
                            ignored);
  }
};

} // namespace

int
main(int argc, char** argv)
{
  // A launch's JACK probe starts this program again.
  quillon::launch::run_jack_probe_if_asked();
  // Started again to read the catalogue: read it, and end.
  quillon::catalogue::run_catalogue_scan_if_asked();
  XInitThreads();
  // The sandbox has no audio server: hosts are started as for a user whose
  // JACK server starts on demand (the tests' hosts play nothing). Tests of
  // the other set-ups take it away; the real servers are the end-to-end
  // tests' part.
  if (std::getenv("QUILLON_SANDBOXED"))
    std::ofstream(std::string(std::getenv("HOME")) + "/.jackdrc")
      << "/usr/bin/jackd -d dummy\n";
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ForgetLaunches);
  Gtk::Main toolkit(argc, argv);
  return RUN_ALL_TESTS();
}
