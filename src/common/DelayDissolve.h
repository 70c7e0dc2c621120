#pragma once
// A pooled leftover that lies for a while, then shrinks away and goes back to its pool.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

class Collider;
class PoolId;

/// On every activation: switches `coll` on, waits `delayTime` scaled seconds, switches `coll` off, then
/// shrinks all three scale axes by `dissolveSpeed` per second until the x scale is 0 or less, and gives the
/// object back to its pool (an unregistered object is destroyed with a warning). The scale is left as it
/// ends: whoever takes the object from the pool sets it. Switching the object off stops the routine.
class DelayDissolve : public Component {
 public:
  Ref<Collider> coll;        ///< on while the leftover lies, off while it shrinks
  Ref<PoolId> poolId;        ///< the object's pool registration (missing: treated as unregistered)
  float delayTime = 4;       ///< seconds before shrinking starts
  float dissolveSpeed = 2;   ///< scale units per second
  WaitSeconds wait;          ///< delayTime scaled seconds, made on creation
  float t = 0;               ///< this frame's shrink

  /// The routine started on each activation.
  Task Dissolve();

  void OnCreate() override;
  void OnActivate() override;
};

}  // namespace peck
