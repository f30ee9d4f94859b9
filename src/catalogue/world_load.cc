#include "catalogue/world_load.h"

#include <utility>

namespace quillon::catalogue {

WorldLoad::WorldLoad(std::optional<std::string> lv2_path, WorldPtr retired)
{
  // The world is made here, in the owner's thread, and touched by the
  // reading thread alone until take() joins it.
  world.reset(lilv_world_new());
  // Freed beside the reading: the two take about as long as each other.
  if (retired)
    retiring =
      std::thread([old = std::move(retired)]() mutable { old.reset(); });
  thread = std::thread([this, path = std::move(lv2_path)]() mutable {
    if (path) {
      const NodePtr node(lilv_new_string(world.get(), path->c_str()));
      lilv_world_set_option(world.get(), LILV_OPTION_LV2_PATH, node.get());
    }
    lilv_world_load_all(world.get());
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
