// The project-settings file: all or nothing, so a refused file leaves the world's settings as they were.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/World.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/ProjectSettingsFile.h"

using namespace peck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::Silence(), true);
  (void)quiet;
  World world;
  // A copy, not a reference, so the comparison after a refusal still has the values from before
  // the call.
  const ProjectSettings before = world.settings();
  const float stepBefore = world.time().fixedDeltaTime;
  DataNode root;
  std::string error;
  // Text that does not parse never reaches the world, so there is nothing to compare.
  if (!ParseDataText(std::string_view(reinterpret_cast<const char*>(data), size), "settings.yaml", root, error))
    return 0;
  if (ApplyProjectSettings(root, "settings.yaml", world, error)) {
    const ProjectSettings& s = world.settings();
    for (int a = 0; a < 32; ++a)
      for (int b = 0; b < 32; ++b)
        if (s.LayersCollide(a, b) != s.LayersCollide(b, a)) fuzz::Fail("layer collisions are not symmetric");
    for (const std::string& name : s.layerNames)
      if (!name.empty() && world.LayerIndex(name) < 0) fuzz::Fail("a named layer cannot be found by its name");
    const float step = world.time().fixedDeltaTime;
    // Written as a negated range so that NaN fails as well: every ordered comparison with NaN is
    // false.
    if (!(step > 0 && step <= 1)) fuzz::Fail("the physics step is out of range");
  } else {
    if (error.empty()) fuzz::Fail("refused settings say nothing");
    // A refusal is judged by the tags, the layer names and the physics step; a new setting needs
    // its own comparison here.
    if (world.settings().tags != before.tags || world.settings().layerNames != before.layerNames ||
        world.time().fixedDeltaTime != stepBefore)
      fuzz::Fail("refused settings changed the world: " + error);
  }
  return 0;
}
