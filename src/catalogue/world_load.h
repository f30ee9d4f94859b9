#pragma once

// A lilv world read on a thread of its own while the window is already up.
// The thread alone touches the world until it is handed over; the owner
// takes it in the main loop when the thread has finished.

#include "common/lilv_ptr.h"

#include <glibmm/dispatcher.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillon::catalogue {

class WorldLoad
{
public:
  /// Starts reading every bundle right under `directories` but those in
  /// `left_out` into a new world (load_bundles()). `retired`, the world this
  /// one replaces, is freed on a thread of its own meanwhile: freeing a
  /// large world takes a while too.
  WorldLoad(std::vector<std::string> directories,
            std::set<std::string> left_out,
            WorldPtr retired);
  /// Waits for the thread; the world it read is freed unless taken.
  ~WorldLoad();
  WorldLoad(const WorldLoad&) = delete;
  WorldLoad& operator=(const WorldLoad&) = delete;

  /// Emitted in the main loop once the world is read.
  Glib::Dispatcher& signal_loaded() { return loaded; }
  /// The world, with every bundle read; waits for the thread if needed.
  WorldPtr take();

private:
  Glib::Dispatcher loaded;
  WorldPtr world;
  std::thread thread;
  std::thread retiring;
};

} // namespace quillon::catalogue
