// Template files: the input is a template, read from a content folder that holds it beside the project's
// own templates (which it may place), then copied into the world as game code copies stored templates.

#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

using namespace peck;
namespace fs = std::filesystem;

namespace {

struct Setup {
  std::string content = fuzz::ContentFolder();
  DataNode settings;  // read once: the worktree may change under a long run
  fs::path folder = fuzz::Scratch() / "content";
  fs::path file = folder / "templates" / "Fuzzed.yaml";
  Setup() {
    fuzz::Silence();
    std::string error;
    if (!ReadDataFile(content + "/settings.yaml", settings, error)) fuzz::Fail(error);
    if (!AssetLibrary::Get().LoadFolder(content + "/assets", error)) fuzz::Fail(error);
    fs::create_directories(folder / "templates");
    for (const fs::directory_entry& e : fs::directory_iterator(content + "/templates"))
      fs::create_symlink(e.path(), folder / "templates" / e.path().filename());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  fuzz::WriteFile(setup.file, data, size);
  World world;
  std::string error;
  if (!ApplyProjectSettings(setup.settings, "settings.yaml", world, error)) fuzz::Fail(error);
  SceneLoader loader(world, setup.folder.string());
  SceneObject* stored = loader.Template("Fuzzed", error);
  if (!stored) {
    if (error.empty()) fuzz::Fail("a template that did not load says nothing");
    for (const SceneObject* root : world.Roots())
      if (!root->IsTemplate()) fuzz::Fail("a template that did not load left objects behind: " + error);
    return 0;
  }
  world.Instantiate(*stored, nullptr);
  world.Instantiate(*stored, nullptr);
  world.DestroySceneObjects();
  return 0;
}
