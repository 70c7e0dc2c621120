#pragma once
// A static triangle-mesh collider for level geometry.

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace peck {

/// A triangle mesh, meant for static level geometry (it also works under kinematic bodies; under a
/// dynamic body it collides as a concave surface and weighs as its bounding box). Both sides of each
/// triangle collide. The triangles are the object's local `vertices`, scaled with the object and offset
/// by `center`; `triangles` holds three vertex indices per triangle. A mesh with bad indices is refused
/// with an error naming the object and stays out of the simulation.
class MeshCollider : public Collider {
 public:
  /// Vertex positions in the object's local space, metres.
  std::vector<Vector3> vertices;
  /// Three indices into `vertices` per triangle.
  std::vector<int> triangles;

  /// Replaces the mesh; the simulation picks the new one up at its next step or query.
  void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles);
  /// Call after editing `vertices` or `triangles` in place.
  void MarkMeshChanged() { ++revision_; }

  void Describe(ColliderShape& out, Vector3 lossyScale) const override;

 private:
  std::uint32_t revision_ = 0;
};

}  // namespace peck
