#pragma once
// The player's hub: references to the player's components and the current game mode.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class Camera6DOF;
class PitchBend;
class PlayerAnimations;
class PlayerMode;
class PlayerMovement;
class PlayerMusic;
class RayCaster;
class PlayerUI;
class SoundManager;

/// One instance for the whole run, on the player's root object (tag "player"). Every other subsystem
/// reaches the player through Instance(). ModeUpdate switches the whole player between menu selection,
/// action in a level and locked, configuring the aim ray, the action state and the locomotion.
/// Its neighbours are typed references.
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
  Ref<PlayerMovement> move;       ///< locomotion
  Ref<RayCaster> ray;             ///< aim ray
  Ref<PlayerAnimations> anim;     ///< body animations
  Ref<PlayerUI> ui;               ///< the head-locked display
  Ref<PlayerMusic> music;         ///< the music player
  Ref<SoundManager> sound;        ///< the player's numbered sounds
  Ref<PitchBend> pitch;           ///< the slow-motion pitch bend
  GameModes gameMode = GameModes::Selection;  ///< current game mode (0 until first set)
  Ref<Camera6DOF> cameraFollow;   ///< the camera rig, taken from Camera6DOF::Instance() on first frame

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
};

}  // namespace peck
