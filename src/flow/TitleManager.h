#pragma once
// The title scene: faces the player, runs the peck calibration once per run, starts the game.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

/// One per title scene; the newest is `Instance`. On creation it turns `sceneRotator` to the way the
/// player looks. When the title is revealed the player gets the action mode; the first time in a run the
/// calibration bread appears, later times it is skipped.
class TitleManager : public Component {
 public:
  /// The current title's manager, or nullptr.
  static TitleManager* Instance();

  Ref<SceneObject> sceneRotator;      ///< turned to the main camera's yaw on creation
  Ref<SceneObject> calibrationBread;  ///< the bread pecked to calibrate
  Ref<SceneObject> credits;           ///< the credits (scene data only)
  Ref<SceneObject> title;             ///< the title sign (scene data only)

  /// The title is ready: action mode; the calibration the first time, else straight to calibrated.
  void CallLoaded();
  /// The calibration is done: the player is in the action mode.
  void CallCalibrated();
  /// Goes on to the level selection.
  void CallNextScene();

  void OnCreate() override;
};

}  // namespace peck
