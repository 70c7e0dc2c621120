#pragma once
// The level-select state: which levels are unlocked, their best scores, and fresh results to show.

#include <string>
#include <vector>

#include "flow/GameScenes.h"
#include "platform/Component.h"

namespace peck {

template <class R>
class RecordBuilder;

/// One per level-select scene. On creation it refreshes every level entry from the save store, in
/// list order, so that a level locked behind a locked level is locked too.
class LevelSelectionManager : public Component {
 public:
  /// One entry of the level list (a plain record; the level pads refer to it by index).
  struct Level {
    /// Best score, loaded from the store (0 while locked).
    int score = 0;
    /// A fresh best score waits to be shown.
    bool latest = false;
    /// The scene this entry loads.
    GameScenes scene = GameScenes::Splash;
    /// The level's best-score key; the fresh-result flag is kept under this key followed by "new".
    std::string saveRegister;
    /// The entry can be chosen.
    bool unlocked = false;
    /// Index in the level list of the level whose score unlocks this one; -1: always unlocked.
    int lockTarget = -1;
    /// Score the target level must reach.
    int lockTargetScore = 0;

    /// Refreshes this entry from the store; `db` is the whole level list (the lock target is read there).
    void DoUpdate(const std::vector<Level>& db);
    /// Marks the fresh result as shown: stores false under saveRegister + "new".
    void SetRead();

    static void Describe(RecordBuilder<Level>& record);
  };

  /// The newest level-select manager, or nullptr.
  static LevelSelectionManager* Instance();

  /// Turned on creation to face the way the player looks.
  Ref<SceneObject> sceneRotator;
  /// The level entries.
  std::vector<Level> levels;

  /// Puts the player in the selection mode; wired to the scene's loaded hook.
  void CallLoaded();

  void OnCreate() override;
  void OnActivate() override;
};

}  // namespace peck
