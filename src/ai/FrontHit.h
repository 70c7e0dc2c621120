#pragma once
// The trigger volume in front of a pigeon: remembers what stands there, or runs it over while the pigeon
// rolls as an egg.

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace peck {

class Collider;
class SceneObject;
class SphereCollider;

/// Counts colliders on `mask` that are not part of its own character (the root of its hierarchy). In
/// remember mode it keeps the last one that entered and has not left; in run-over mode it strikes each one
/// on entry with an attack hit and then invokes `Trig`.
class FrontHit : public Component {
 public:
  bool record = false;             ///< remember mode (true) or run-over mode (false); set by the pigeon
  Hook Trig;                       ///< invoked after each run-over
  LayerMask mask;                  ///< layers that count
  float runOverForce = 0;          ///< strength of a run-over hit
  int runOverDamage = 1;           ///< damage of a run-over hit
  Ref<SphereCollider> debugSphere; ///< the volume, for tools
  Ref<SceneObject> recordedTarget; ///< remember mode: the last qualifying object inside

  void OnActivate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  // On a counted layer and not the own character.
  bool Counts(SceneObject& go);
};

}  // namespace peck
