#pragma once
// A pickup's marker on the HUD's radar: it turns, swaps its look and scales to lead the player to the pickup.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Mesh;
class MeshFilter;
class SceneObject;

/// On a pickup's radar marker (its Item's `radar`). Switched on by the grandma's throw, it moves under the
/// HUD's radar root; switched off when its pickup is taken or goes back to its pool. A marker whose pickup
/// no longer exists destroys itself.
class RadarElement : public Component {
 public:
  /// The pickup the marker points at.
  Ref<SceneObject> parentObject;
  /// Looks: in view and level, in view and well above, in view and well below, out of view to the left,
  /// out of view to the right.
  const Mesh* standard = nullptr;
  const Mesh* over = nullptr;
  const Mesh* under = nullptr;
  const Mesh* left = nullptr;
  const Mesh* right = nullptr;
  /// The marker's mesh filter; its scene object is the one scaled.
  Ref<MeshFilter> mesh;
  /// Horizontal angle from the radar's heading to the pickup, signed degrees.
  float angle = 0;
  /// The pickup's height above the marker, metres.
  float height = 0;
  /// Largest scale of the marker mesh.
  float maxScale = 1;

  void OnAttach() override;
  void OnActivate() override;
  void OnFrame() override;
};

}  // namespace peck
