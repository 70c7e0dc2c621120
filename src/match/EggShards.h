#pragma once
// The shell pieces of a pigeon's egg: they burst apart when the group is switched on, lie a while,
// shrink away and reassemble hidden.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace peck {

class Rigidbody;
class SceneObject;
class SphereCollider;

/// On the egg's shard group. The pigeon switches the group on to burst it, and calls ResetShards when its
/// egg is made whole again (then switches the group off).
class EggShards : public Component {
 public:
  /// One piece of shell: a child of the group while at rest.
  class Shards {
   public:
    Ref<SceneObject> trans;     ///< the piece's scene object
    Ref<Rigidbody> rigid;       ///< its body
    Ref<SphereCollider> coll;   ///< its collider; the burst pushes away from the collider's centre
    static void Describe(RecordBuilder<Shards>& record);
  };

  /// Time the pieces lie before they shrink, seconds.
  float aliveTime = 2;
  /// Shrink rate: the scale falls by this much per second from 1.
  float dissolveSpeed = 2;
  /// The pieces.
  std::vector<Shards> shards;
  /// The egg's centre, a child of the group.
  Ref<SceneObject> core;
  /// Push given to each piece, as an impulse.
  float impulse = 8;
  /// The lying time, made once on creation from `aliveTime`.
  WaitSeconds at;

  /// Parents every piece that still exists back under the group, at rest.
  void ResetShards();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  /// Unparents every piece from its resting place and pushes it away.
  void Burst();
  /// Bursts on the frame after activation, lies for `at`, shrinks every piece to nothing, then reassembles the pieces and switches the group off.
  Task Fade();
};

}  // namespace peck
