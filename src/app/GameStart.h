#pragma once
// What the runner and the viewer do alike to start the game in a world.

#include <string>

#include "flow/ForceLoad.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck {

/// Loads the content folder's settings, assets and scene list into `world`; false with `error` set.
inline bool LoadGameContent(World& world, const std::string& content, std::string& error) {
  return LoadProjectSettings(content + "/settings.yaml", world, error) &&
         AssetLibrary::Get().LoadFolder(content + "/assets", error) &&
         world.Service<SceneManager>().LoadSceneList(error);
}

/// Loads `scene`, or with none starts the game as it starts itself: the flow's start, then the scene at build
/// index 0. False with `error` set.
inline bool StartGame(World& world, const std::string& scene, const std::string& content, std::string& error) {
  SceneManager& scenes = world.Service<SceneManager>();
  SceneLoadResult result;
  if (!scene.empty()) {
    result = scenes.LoadScene(scene);
  } else {
    // The game's own start: the logger goes quiet, then build index 0 runs and the flow takes over.
    if (!scenes.Scenes().Find(0)) {
      error = content + "/scenes.yaml lists no scenes";
      return false;
    }
    ForceLoad::BeforeFirstScene();
    result = scenes.LoadScene(0);
  }
  if (!result) error = result.error;
  return static_cast<bool>(result);
}

}  // namespace peck
