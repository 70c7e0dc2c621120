#pragma once
// The per-scene set-up: places the player at the scene's spawn point, starts its music, announces it.

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Object.h"

namespace peck {

/// One per scene; the newest is `Instance`. On its first frame it puts the player at `playerSpawn` and
/// starts the scene's music track. The fader calls `CallLoaded` once the scene has been revealed, and
/// runs `playerOut` and `playerIn` around the fade of a death.
class SceneSetup : public Component {
 public:
  /// The current scene's set-up, or nullptr.
  static SceneSetup* Instance();

  Hook sceneLoaded;              ///< the scene has been revealed: wired to the scene's own start-up
  Hook playerOut;                ///< the cover has closed after a death
  Hook playerIn;                 ///< the cover has opened again (after a death, a wall, or any other fade)
  bool set = false;              ///< the player is out after a death
  Ref<SceneObject> playerSpawn;  ///< where the player starts: position and rotation
  int sceneMusicId = 0;          ///< the scene's music track in the player's music list

  /// Invokes `sceneLoaded`.
  void CallLoaded();

  void OnCreate() override;
  void OnFirstFrame() override;
};

}  // namespace peck
