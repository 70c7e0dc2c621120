#pragma once
// A bumper that strikes whatever enters it.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace peck {

class AudioSource;
class PlayerManager;

/// On the first trigger enter of a collider on one of `mask`'s layers, delivers a hit to that object's hit
/// record: a push along `fixedJump`, or away from the bumper's centre with `fromCenter`, of strength
/// `strenght`; with `isDeflection` it is an attack that takes `platformDamage` hit points. Each entry hits
/// once: a collider counts as inside until it leaves.
class PlatformDeflect : public Component {
 public:
  Ref<PlayerManager> playerManager;  ///< not read at run time
  Ref<AudioSource> sound;            ///< played at a random pitch in [0.8, 1.2] on each hit
  int debugLenght = 128;             ///< editing aid
  float strenght = 0;                ///< strength given to the hit
  bool isDeflection = false;         ///< the hit is an attack with damage
  bool fromCenter = false;           ///< push away from the centre instead of along fixedJump
  Vector3 center{};                  ///< metres, offset of the centre from the bumper's position
  Vector3 fixedJump{};               ///< the fixed push (not normalised)
  LayerMask mask;                    ///< layers it reacts to
  int platformDamage = 1;            ///< hit points taken by a deflection
  std::vector<Ref<Collider>> collided;  ///< colliders inside

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace peck
