#pragma once
// Something agents steer around without it being part of the walkable surface.

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

/// Shape of a navigation obstacle.
enum class NavMeshObstacleShape { Box, Cylinder };

/// While enabled, agents avoid the obstacle's footprint, following it as its object moves. The surface and
/// the agents' paths stay as baked: agents steer around it locally.
class NavMeshObstacle : public Component {
 public:
  NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
  /// Centre of the shape in the object's local space.
  Vector3 center{0, 0, 0};
  /// Box: full extents in local space, metres.
  Vector3 size{1, 1, 1};
  /// Cylinder: radius and height in local space, metres.
  float radius = 0.5f;
  float height = 2.0f;

  void OnAttach() override;
  void OnDetach() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool counted_ = false;  // counted by the navigation service, which keeps room for it
  friend class Navigation;
  bool registered_ = false;
  int discs_[8] = {};  // crowd slots of the discs that cover the footprint
  int discCount_ = 0;
};

}  // namespace peck
