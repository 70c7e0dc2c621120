#pragma once
// A platform that carries the player back and forth between two points.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

class ClipPlayer;
class PlayerMovement;
class SoundManager;

/// Moves between `positionA` and `positionB`, at constant speed or easing into each end, pausing at each end
/// for `pauseTime` or, when `isTriggered`, halting there until the player steps on again. While it runs it
/// plays sound 0; sound 1 marks each pause. The player's locomotion reads `platformForce` while the player
/// stands in the platform's trigger volume. In a level with a match the platform moves only while the match
/// runs. Put it on the object that carries the trigger volume above the deck.
class MovingPlatform : public Component {
 public:
  float editorPosition = 0;       ///< editing aid; not read at run time
  bool isActive = true;           ///< moves only while set
  bool isTriggered = false;       ///< waits at each end until the player steps on
  Ref<SceneObject> positionA;     ///< first end point (the start)
  Ref<SceneObject> positionB;     ///< second end point
  Ref<ClipPlayer> anim;           ///< played on each arrival
  Ref<SoundManager> sound;        ///< 0 while moving, 1 when stopping at an end
  float speed = 0;                ///< linear: metres per second; smooth: smoothing time in seconds
  float pauseTime = 0;            ///< seconds of each pause (not triggered)
  bool isSmooth = false;          ///< ease into each end instead of a constant speed
  bool goBack = true;             ///< heading for positionB (false: for positionA)
  bool isStop = false;            ///< halted (pausing or waiting for the player)
  bool firstStart = false;        ///< the moving sound has been started once
  Vector3 platformForce{};        ///< m/s, the platform's velocity of the last frame; zero while it stands
  Vector3 smoothing{};            ///< velocity state of the smooth mode
  WaitSeconds pause;              ///< pauseTime scaled seconds, made on the first frame

  /// The pause at an end: halt, sound 1, wait, resume with sound 0.
  Task Pause();

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void Step(SceneObject& end, float dt);
  static PlayerMovement* MovementOf(Collider& other);
};

}  // namespace peck
