#pragma once
// The facts that an enemy and its helpers share: what it carries, whom and what it has chosen, who chases it,
// and its health.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class SceneObject;

/// Read and written directly by the enemy's own components. Switching it on forgets the carried object,
/// the choices and the followers; `hp` is the enemy's to set.
class AI_Info : public Component {
 public:
  Ref<SceneObject> grabbedObject;             ///< what the enemy carries
  Ref<SceneObject> selectedActor;             ///< the animal it engages, attacks, flees from or runs from
  Ref<SceneObject> selectedObject;            ///< the food it seeks or eats
  std::vector<Ref<SceneObject>> followers;    ///< pigeons chasing this one; each adds and removes itself
  int hp = 1;                                 ///< current health

  AI_Info();
  void OnActivate() override;
};

}  // namespace peck
