#pragma once
// A static triangle-mesh collider for level geometry.

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace peck {

/// A triangle mesh, meant for static level geometry (it also works under kinematic bodies; under a
/// dynamic body it collides as a concave surface and weighs as its bounding box). Both sides of each
/// triangle collide. The triangles are those of `sharedMesh` when it is set, else the collider's own
/// `vertices` and `triangles` (three vertex indices per triangle), in the object's local space, scaled with
/// the object and offset by `center`. A mesh with bad indices is refused with an error naming the object
/// and stays out of the simulation.
class MeshCollider : public Collider {
 public:
  /// The mesh asset to collide with; when empty, `vertices` and `triangles` are used.
  const Mesh* sharedMesh = nullptr;
  /// Vertex positions in the object's local space, metres.
  std::vector<Vector3> vertices;
  /// Three indices into `vertices` per triangle.
  std::vector<int> triangles;

  /// Replaces the mesh; the simulation picks the new one up at its next step or query.
  void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles);
  /// Call after editing `vertices` or `triangles` (or the shared mesh) in place.
  void MarkMeshChanged() { ++revision_; }

  void Describe(ColliderShape& out, Vector3 lossyScale) const override;

 private:
  std::uint32_t revision_ = 0;
};

}  // namespace peck
