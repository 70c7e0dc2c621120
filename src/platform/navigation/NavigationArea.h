#pragma once
// Scene data: the area type that an object's colliders (and its children's) are baked with.

#include "platform/Component.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace peck {

/// Gives the colliders of this object and of its children area type `area` in the walkable-surface bake
/// (the nearest `NavigationArea` up the hierarchy wins). Area 1 ("Not Walkable") cuts them out.
class NavigationArea : public Component {
 public:
  int area = kNavWalkableArea;
};

}  // namespace peck
