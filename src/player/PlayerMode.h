#pragma once
// The player's action states: what a peck does, the turbo and hammer power-ups, and the freeze.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/LayerMask.h"
#include "platform/Routine.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class Collider;
class OrientationManager;
class PlayerManager;
class PlayerMovement;
class PlayerUI;
class RayCaster;
class RayHit;

/// Turns each peck into a hit on the focused object, a step forward or a power attack, depending on the
/// action state; runs the turbo run, the hammer blow and the freeze an explosion causes. The peck
/// detector's hooks are wired to CallPeck and CallPeckHard by scene data.
class PlayerMode : public Component {
 public:
  /// Action states.
  enum class PlayerState { Walk = 0, Selection = 1, Turbo = 2, Hammer = 3, Locked = 4 };

  PlayerMode();

  PlayerState state = PlayerState::Walk;  ///< current action state
  Ref<RayCaster> rayCaster;               ///< the aim ray
  Ref<PlayerManager> playerManager;       ///< the hub
  Ref<OrientationManager> orient;         ///< the head-pitch lock
  Ref<SceneObject> hammerWave;            ///< the hammer's visual wave, switched on at each blow
  float playerStrenght = 10;              ///< strength of every player hit
  int normalDamage = 1;                   ///< damage of a peck
  float slowmoTime = 0;                   ///< real seconds, length of the freeze
  int powerDamage = 3;                    ///< damage of turbo and hammer hits
  float hammerRadius = 0;                 ///< metres, reach of the hammer blow
  float hammerFactor = 10;                ///< hammer strength multiplier
  float hammerAngle = 140;                ///< degrees: the hammer is ready while the folded head pitch is below this
  ValueCurve hammerDecay;                 ///< hammer strength by relative distance (0 at the player, 1 at hammerRadius)
  LayerMask hitMask;                      ///< what the hammer blow reaches
  bool punch = false;                     ///< the turbo power-up is held
  bool kick = false;                      ///< the hammer power-up is held
  bool hammerReady = false;               ///< a peck in the Hammer state strikes (written by the orientation manager)
  bool turboOn = false;                   ///< the turbo run is in progress
  bool slowmo = false;                    ///< a freeze is in progress

  /// Target of the peck detector's Call hook.
  void CallPeck();
  /// Target of the peck detector's CallHard hook (after CallPeck has run).
  void CallPeckHard();
  /// Changes the action state; with `force` false a change to the current state does nothing.
  void UpdateState(PlayerState s, bool force);
  /// Starts a freeze unless one is in progress (explosions).
  void DoSlowMo();

 private:
  void WalkAction();
  void SelectionAction();
  void Hit(RayHit& collray, bool force, int damage, bool pick, bool attack);
  RayHit* FocusRayHit() const;
  Task TurboLoop();
  Task HammerAction();
  Task SlowMo();
  PlayerMovement* Movement() const;
  void PlaySound(int index) const;
  PlayerUI* Display() const;
  // Pops the kick (hammer) or the punch (turbo) logo in or out.
  void SetPowerUpLogo(bool kickLogo, bool active);

  std::vector<Collider*> hammerHits_;
  std::vector<Ref<SceneObject>> turboTargets_;
};

}  // namespace peck
