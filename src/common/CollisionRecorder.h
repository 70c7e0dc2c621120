#pragma once
// Remembers the last object of some layers that entered a trigger volume.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace peck {

/// On trigger enter by a collider on one of `layers`: `target` becomes that collider's object and its name
/// is logged. On trigger exit of the object held in `target`: `target` is cleared.
class CollisionRecorder : public Component {
 public:
  LayerMask layers;         ///< layers recorded
  Ref<SceneObject> target;  ///< the last recorded object still inside

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace peck
