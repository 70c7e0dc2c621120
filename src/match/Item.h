#pragma once
// A pickup that can be thrown, carried and eaten: hit points, held state, pointer arrow and radar marker,
// pop-in growth on each hand-out, and a ring of eating places around it.

#include <vector>

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

template <class R>
class RecordBuilder;

class Collider;
class NavMeshObstacle;
class Renderer;
class Rigidbody;
class SceneObject;
class SoundManager;

/// Every bread, clock and power-up pickup. Pooled: each activation is a hand-out, and the pickup gives
/// itself back to its pool when it is used up (by its owner's code) or leaves the play volume.
class Item : public Component {
 public:
  /// One eating place of the ring: an empty scene object under the ring's centre where a pigeon stands
  /// while it eats. Made on the item's creation and kept for its life.
  class RadialSlot {
   public:
    /// True while a pigeon has claimed the slot.
    bool busy = false;
    /// Marks the place where the pigeon stands.
    Ref<SceneObject> slot;

    RadialSlot() = default;
    /// Creates the slot's object, named "RS" + `i`, under `owner` at local position `localPos`.
    RadialSlot(SceneObject* owner, Vector3 localPos, int i);

    void SetBusy() { busy = true; }
    void Reset() { busy = false; }

    static void Describe(RecordBuilder<RadialSlot>& record);
  };

  /// World height below which the pickup counts as lost, metres.
  float deathPlane = 0;
  /// Remaining hit points; set to `setHp` on every activation.
  int hp = 0;
  /// Hit points at activation.
  int setHp = 3;
  /// The pickup's collider; off while held. Required.
  Ref<Collider> coll;
  /// True while something holds the pickup.
  bool isGrabbed = false;
  /// The pigeon holding it; empty while free or while the grandma holds it.
  Ref<SceneObject> grabber;
  /// True while the grandma holds the pickup in her hand (pecks are ignored then).
  bool isStatic = false;
  /// Delay between activation and the start of the pop-in growth, seconds.
  float scaleDelay = 0.25f;
  /// Duration of the pop-in growth from scale 0 to 1, seconds.
  float scaleTime = 1;
  /// The pickup's body: kinematic while held; its speed shapes the impact sound.
  Ref<Rigidbody> rigid;
  /// The pickup's sound set: 0 impact (by speed), 1 thrown by the grandma, 2 pecked or taken. Required.
  Ref<SoundManager> sound;
  /// Pointer arrow over the pickup, shown after a throw; may be empty.
  Ref<Renderer> arrow;
  /// Invoked at the end of every Drop.
  Hook DropEvent;
  /// Invoked at the end of every Grab.
  Hook GrabEvent;
  /// The pickup's radar marker; may be empty.
  Ref<SceneObject> radar;
  /// Centre of the slot ring; empty: the pickup has no slots.
  Ref<SceneObject> radialCenter;
  /// Makes navigation agents walk around the free pickup; may be empty.
  Ref<NavMeshObstacle> obstacle;
  /// Radius of the slot ring, metres.
  float radialScale = 1;
  /// Number of slots in the ring.
  int slots = 0;
  /// The pop-in delay, made once on creation from `scaleDelay`.
  WaitSeconds scd;
  /// The slot ring; empty until creation, which fills it when `radialCenter` is set.
  std::vector<RadialSlot> radials;

  /// Taken by `g` (a pigeon, or empty for the grandma): held, body kinematic, obstacle and collider off,
  /// then GrabEvent. Does not move the pickup: the holder parents it to its hold point.
  void Grab(SceneObject* g);
  /// Let go: free, body dynamic, obstacle and collider on, then DropEvent. The holder unparents it.
  void Drop();
  /// The grandma takes it in hand: held with no holder, and pecks are ignored.
  void GrandmaGrab();
  /// The grandma throws it: throw sound, radar marker and arrow shown, then Drop.
  void GrandmaThrow();
  /// Gives the pickup back to its pool (the radar marker comes back under it first), or destroys it
  /// when it was never pooled.
  void RemoveFromPool();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnPhysicsStep() override;
  /// Impact sound, with the body's speed as its value.
  void OnContactEnter(const Collision& contact) override;
  void OnDestroy() override;

 private:
  /// Gives the pickup back as soon as it leaves the play volume; checks once per frame while it is on.
  Task ItemLoop();
  /// Waits `scd`, then starts the pop-in growth on the shared scaling component.
  Task ScaleDelay();
  /// Outside the play volume: below `deathPlane`, beyond 1000 on x or z, or above 1000.
  bool IsLost() const;
};

}  // namespace peck
