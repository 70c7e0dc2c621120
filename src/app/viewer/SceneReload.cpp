/*
 * Picks the scene file to read again, asks the scene manager to load it and turns the outcome into
 * one line of text.
 */
#include "app/viewer/SceneReload.h"

#include "platform/scene/SceneManager.h"

namespace peck::viewer {

bool ReloadScene(SceneManager& scenes, const std::string& sceneFile, std::string& message) {
  std::string file = sceneFile;
  if (file.empty())
    if (const SceneEntry* entry = scenes.Scenes().Find(scenes.ActiveSceneIndex())) file = entry->path;
  if (file.empty()) {
    message = "no scene file to reload";
    return false;
  }
  // A reload is refused here, before LoadScene, so it does not start during another load.
  if (scenes.IsLoading()) {
    message = "a scene is loading; reload it once it is shown";
    return false;
  }
  if (SceneLoadResult result = scenes.LoadScene(file); !result) {
    message = result.error;
    return false;
  }
  message = "reloaded " + file;
  return true;
}

}  // namespace peck::viewer
