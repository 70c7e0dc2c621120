#pragma once
// Scene data that makes the level's walkable surface.

#include "platform/Component.h"
#include "platform/LayerMask.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace peck {

/// The level's walkable surface: when it starts running it asks the navigation service to bake (at the next
/// frame or query) from the static colliders on `layerMask`, with area type `defaultArea` unless a
/// `NavigationArea` on the collider's object or a parent says otherwise. Removing it removes the surface.
class NavigationSurface : public Component {
 public:
  /// Measurements of the agents that walk the surface, metres and degrees.
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;
  /// Layers whose static colliders are baked.
  LayerMask layerMask = LayerMask::Everything();
  /// Area type of geometry without a `NavigationArea`.
  int defaultArea = kNavWalkableArea;
  /// Horizontal voxel size, metres; 0 picks half the agent radius.
  float cellSize = 0.0f;
  /// Isolated walkable pieces smaller than this are dropped, square metres.
  float minRegionArea = 1.0f;

  /// Triangles baked besides the colliders (geometry made in code).
  NavMeshBuilder extraGeometry;

  /// Bakes now; returns whether a surface was made.
  bool Bake();
  /// Gathers what a bake would use: the colliders' triangles and `extraGeometry`.
  void CollectGeometry(NavMeshBuilder& out) const;
  NavMeshBuildSettings BuildSettings() const;

  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace peck
