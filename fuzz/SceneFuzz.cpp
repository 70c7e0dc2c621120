// Scene files: the input is a scene file, loaded into a fresh world with the project's settings, assets and
// templates. A load either builds and wakes every object or adds nothing and says why.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

using namespace peck;

namespace {

struct Setup {
  std::string content = fuzz::ContentFolder();
  std::string settingsFile = content + "/settings.yaml";
  Setup() {
    fuzz::Silence();
    std::string error;
    if (!AssetLibrary::Get().LoadFolder(content + "/assets", error)) fuzz::Fail(error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  World world;
  std::string error;
  if (!LoadProjectSettings(setup.settingsFile, world, error)) fuzz::Fail(error);
  SceneLoader loader(world, setup.content);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SceneLoadResult result = loader.LoadText(text, "fuzz.yaml");
  if (result.ok != result.errors.empty()) fuzz::Fail("a load's verdict disagrees with its messages");
  if (!result.ok) {
    if (result.error.empty()) fuzz::Fail("a failed load says nothing");
    for (const SceneObject* root : world.Roots())
      if (!root->IsTemplate()) fuzz::Fail("a failed load left objects behind: " + result.error);
  }
  world.DestroySceneObjects();
  return 0;
}
