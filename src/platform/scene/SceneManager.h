#pragma once
// Scene management: loading scenes of the scene list over several frames, the resource preload, memory
// collection and application quit. One per world: `SceneManager::Get()`.

#include <deque>
#include <memory>
#include <string>

#include "platform/DataNode.h"
#include "platform/World.h"
#include "platform/scene/SceneList.h"
#include "platform/scene/SceneLoader.h"

namespace peck {

/// A scene load in progress. Stays valid for the world's life; poll it each frame.
struct AsyncLoad {
  /// 0 when requested, 1 once the new scene has replaced the old one.
  float progress = 0;
  /// Finished: the scene was replaced, or the load failed or was refused.
  bool isDone = false;
  /// Finished without replacing the scene; `error` says why and the running scene stays.
  bool failed = false;
  /// Asked for while another load was running; nothing was started.
  bool refused = false;
  std::string error;
  int buildIndex = -1;  // -1: a file outside the scene list
  std::string file;
};

/// Replaces the current scene by another, keeping objects marked to persist and stored templates.
/// A load reads the file, then builds the stored templates it places, then, at the end of a frame, builds the
/// new scene, destroys the old one and wakes the new one: one step per frame, so `progress` goes
/// 0, 1/3, 2/3, 1 over three frames. Problems fail the load as a whole and are logged as errors.
class SceneManager : public WorldService {
 public:
  explicit SceneManager(World& world);
  /// The current world's scene manager.
  static SceneManager& Get();
  /// Content folder for every scene manager made afterwards (the runner's --content).
  static void SetDefaultContentFolder(std::string folder);
  static const std::string& DefaultContentFolder();

  /// Where scenes.yaml, scene files and templates are read from.
  void SetContentFolder(std::string folder);
  const std::string& ContentFolder() const { return contentFolder_; }
  /// Reads the scene list (ContentFolder()/scenes.yaml); done on first need if not called.
  bool LoadSceneList(std::string& error);
  const SceneList& Scenes();

  /// Starts replacing the current scene by the scene of a build index. Refused (and logged) while a load
  /// runs: the returned record then says `refused`.
  AsyncLoad& LoadSceneAsync(int buildIndex);
  /// The same for any scene file.
  AsyncLoad& LoadSceneAsync(const std::string& file);
  /// Replaces the current scene at once (start-up, tools); refused while an asynchronous load runs.
  SceneLoadResult LoadScene(int buildIndex);
  SceneLoadResult LoadScene(const std::string& file);
  bool IsLoading() const { return current_ != nullptr; }

  /// Build index of the scene most recently loaded (-1 before any, or for a file outside the list).
  int ActiveSceneIndex() const { return activeIndex_; }
  /// Name of that scene (its list name, or the file's stem), "" before any.
  const std::string& ActiveSceneName() const { return activeName_; }

  /// Loads every asset file of the content folder not loaded yet. False (and logged) on a bad asset file.
  bool PreloadResources();
  /// Asks for a full memory collection. Headless there is nothing to release (assets stay shared and
  /// scene objects are freed when destroyed), so this only counts the requests.
  void CollectMemory() { ++collections_; }
  int CollectionCount() const { return collections_; }

  /// Asks the application to end; the runner stops after the current frame.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  SceneLoader& loader() { return loader_; }
  void OnEndOfFrame() override;

 private:
  enum class Stage { Read, Templates, Swap };
  AsyncLoad& Start(int buildIndex, std::string file, std::string name);
  AsyncLoad& Refuse(int buildIndex, std::string file);
  void Fail(std::string error);
  /// Builds the scene described by `data` and, if it built, destroys the scene it replaces.
  SceneLoadResult Swap(const DataNode& data, const std::string& file, int buildIndex, const std::string& name);

  World& world_;
  std::string contentFolder_;
  SceneLoader loader_;
  SceneList scenes_;
  bool scenesLoaded_ = false;
  std::deque<AsyncLoad> loads_;  // every load record handed out; a deque keeps references valid
  AsyncLoad* current_ = nullptr;
  Stage stage_ = Stage::Read;
  std::string currentName_;
  DataNode currentData_;
  int activeIndex_ = -1;
  std::string activeName_;
  int collections_ = 0;
  bool quitRequested_ = false;
};

}  // namespace peck
