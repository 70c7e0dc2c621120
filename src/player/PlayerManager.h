#pragma once
// The player's hub: references to the player's components and the current game mode.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class PlayerMode;
class RayCaster;

/// One instance for the whole run, on the player's root object (tag "player"). Every other subsystem
/// reaches the player through Instance(). ModeUpdate switches the whole player between menu selection,
/// action in a level and locked, configuring the aim ray, the action state and the locomotion.
/// Locomotion, body animations, display, music, sounds, pitch effects and the camera rig are neighbours
/// reached by their registered names on the objects these references name.
class PlayerManager : public Component {
 public:
  /// Game modes.
  enum class GameModes { Selection = 0, Action = 1, Locked = 2 };

  /// The live hub, or nullptr.
  static PlayerManager* Instance();

  bool firstTimeTitle = false;    ///< the title scene has been shown once in this run
  float selectionRayLenght = 10;  ///< metres, aim sweep length in selection mode
  float actionRayLenght = 2;      ///< metres, aim sweep length in action mode
  Ref<PlayerMode> mode;           ///< action states
  Ref<SceneObject> move;          ///< carries the locomotion (PlayerMovement)
  Ref<RayCaster> ray;             ///< aim ray
  Ref<SceneObject> anim;          ///< carries the body animations (PlayerAnimations)
  Ref<SceneObject> ui;            ///< carries the head-locked display (PlayerUI)
  Ref<SceneObject> music;         ///< carries the music player (PlayerMusic)
  Ref<SceneObject> sound;         ///< carries the player's numbered sounds (SoundManager)
  Ref<SceneObject> pitch;         ///< carries the audio pitch effects (PitchBend)
  GameModes gameMode = GameModes::Selection;  ///< current game mode (0 until first set)
  Ref<SceneObject> cameraFollow;  ///< carries the camera rig (Camera6DOF), taken from its Instance on first frame

  /// Switches the game mode: aim ray, action state and locomotion flags.
  void ModeUpdate(GameModes state);
  /// The player has died: marks it out in the scene set-up and starts a fade to black.
  void CallDeath();
  /// Places the player's root at a world position and rotation and brings the camera rig along.
  void ForcePosition(Vector3 pos, Quaternion rot);

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  bool IsLive() const;
  void SetMoveFlag(const char* flag, bool value);
};

}  // namespace peck
