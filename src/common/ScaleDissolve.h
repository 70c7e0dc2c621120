#pragma once
// Shrinks away every handed-out object of one pool.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class ObjectPooler;

/// Each frame subtracts `speed` × scaled frame time from all three scale axes of every object on the active
/// list of pool `pool`, and gives back every object whose x scale reached 0 or less. Every object shrinks
/// every frame, including those after one that goes back in the same frame.
class ScaleDissolve : public Component {
 public:
  Ref<ObjectPooler> pooler;  ///< the level's pooler; nothing happens while it is missing
  int pool = 0;              ///< position of the pool in the pooler
  float speed = 0;           ///< scale units per second
  float t = 0;               ///< this frame's shrink

  void OnFrame() override;

 private:
  bool warned_ = false;  // a missing pool is reported once
};

}  // namespace peck
