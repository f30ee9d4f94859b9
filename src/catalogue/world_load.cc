#include "catalogue/world_load.h"

#include "catalogue/bundle_load.h"

#include <utility>

namespace quillon::catalogue {

WorldLoad::WorldLoad(std::vector<std::string> directories,
                     std::set<std::string> left_out,
                     WorldPtr retired)
{
  // The reading thread alone touches the world until take() joins it.
  // Freed beside the reading: the two take about as long as each other.
  if (retired)
    retiring =
      std::thread([old = std::move(retired)]() mutable { old.reset(); });
  thread = std::thread(
    [this, searched = std::move(directories), skipped = std::move(left_out)] {
      world = load_bundles(searched, skipped);
      loaded.emit();
    });
}

WorldLoad::~WorldLoad()
{
  if (thread.joinable())
    thread.join();
  if (retiring.joinable())
    retiring.join();
}

WorldPtr
WorldLoad::take()
{
  if (thread.joinable())
    thread.join();
  return std::move(world);
}

} // namespace quillon::catalogue
