// Scene files: the input is a scene file, loaded into a fresh world with the project's settings, assets and
// templates. A load either builds and wakes every object or adds nothing and says why. With
// PECK_FUZZ_FRAMES=N a scene that loads is also played for N frames, as the runner would.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

using namespace peck;

namespace {

struct Setup {
  std::string content = fuzz::ContentFolder();
  DataNode settings;  // read once: the worktree may change under a long run
  int frames = std::getenv("PECK_FUZZ_FRAMES") ? std::atoi(std::getenv("PECK_FUZZ_FRAMES")) : 0;
  Setup() {
    fuzz::Silence();
    std::string error;
    if (!ReadDataFile(content + "/settings.yaml", settings, error)) fuzz::Fail(error);
    if (!AssetLibrary::Get().LoadFolder(content + "/assets", error)) fuzz::Fail(error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  World world;
  std::string error;
  if (!ApplyProjectSettings(setup.settings, "settings.yaml", world, error)) fuzz::Fail(error);
  SceneLoader loader(world, setup.content);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SceneLoadResult result = loader.LoadText(text, "fuzz.yaml");
  if (result.ok != result.errors.empty()) fuzz::Fail("a load's verdict disagrees with its messages");
  if (!result.ok) {
    if (result.error.empty()) fuzz::Fail("a failed load says nothing");
    for (const SceneObject* root : world.Roots())
      if (!root->IsTemplate()) fuzz::Fail("a failed load left objects behind: " + result.error);
  }
  if (result.ok)
    for (int f = 0; f < setup.frames; ++f) world.Frame(1.0f / 72);
  world.DestroySceneObjects();
  return 0;
}
