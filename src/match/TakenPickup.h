#pragma once
// What the clock and the power-up pickups share: the player pecks one, it bursts into crumbs, gives its
// reward and goes back to its pool.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

class ClipPlayer;
class Collider;
class Item;
class RayHit;
class Renderer;
class Rigidbody;
class SceneObject;

/// Base of Clock and PowerUp: the companions of the pickup and the take routine. Each derived component
/// says what the taker gets in Give.
class TakenPickup : public Component {
 public:
  Ref<Item> item;              ///< the pickup's Item
  Ref<RayHit> rayHit;          ///< its hit record
  Ref<Rigidbody> rigid;        ///< its body; kinematic once taken
  Ref<ClipPlayer> crumbAnim;   ///< the burst played when the pickup is taken
  Ref<Renderer> crumbMesh;     ///< the burst's mesh; hidden on activation, shown by the burst
  Ref<Collider> coll;          ///< switched off once taken
  Ref<Renderer> rend;          ///< the pickup's body; hidden once taken
  /// The burst clip's length, made once on creation.
  WaitSeconds cac;

  /// Wired to the hit record's Hit hook: a pick by the player takes a free pickup; anything else is ignored.
  void CallHit();

  void OnCreate() override;
  void OnActivate() override;

 protected:
  /// The reward, given to `caller` (the player's root) once the burst has started.
  virtual void Give(SceneObject* caller) = 0;

 private:
  Task Take(Ref<SceneObject> caller);
};

}  // namespace peck
