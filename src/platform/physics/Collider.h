#pragma once
// Base of every collider: a shape on a scene object that bodies collide with, queries hit and triggers watch.

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/assets/Mesh.h"

namespace peck {

class Rigidbody;
namespace detail {
struct ColliderState;
class PhysicsImpl;
}  // namespace detail

/// The scaled shape of a collider in its own frame (see Collider::Frame), the one description that the
/// simulation, the queries, bounds and triangle output are made from.
struct ColliderShape {
  enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 halfExtents{};  ///< box, metres
  float radius = 0;       ///< sphere and capsule, metres
  float height = 0;       ///< capsule, end to end (at least 2 × radius), metres
  int axis = 1;           ///< capsule axis in the collider's frame: 0 x, 1 y, 2 z
  Vector3 scale{1, 1, 1};                        ///< mesh: per-axis scale applied to the vertices
  const std::vector<Vector3>* vertices = nullptr;  ///< mesh, local to the object (unscaled)
  const std::vector<int>* triangles = nullptr;     ///< mesh, three indices per triangle
  std::uint32_t meshRevision = 0;
  std::uint32_t vertexCount = 0, indexCount = 0;
  bool operator==(const ColliderShape&) const = default;
};

/// A collider. It belongs to the nearest enabled `Rigidbody` on its object or above it in the hierarchy,
/// or it is static. Its size follows the object's lossy scale; `center` is an offset in the object's
/// local space. Switching the component or its object off removes it from the simulation (sending the
/// trigger and contact exits that are due). A trigger (`isTrigger`) does not collide: it only reports
/// what enters, stays in and leaves it; a pair needs a body or a character controller on one side.
class Collider : public Component {
 public:
  Collider() = default;
  ~Collider() override;

  /// Offset of the shape from the object's origin, in the object's local space (scaled with it).
  Vector3 center{};
  /// Reports overlaps instead of colliding.
  bool isTrigger = false;
  /// Share of the approach speed kept in a bounce, 0 (none) to 1; a contact bounces by the larger of its
  /// two sides. A body bounces by the largest of its colliders. Read when the physics world builds the collider
  /// or its body (on switching on, and on changes of shape, layer or body).
  float bounciness = 0;

  /// The body this collider moves with, or nullptr when it is static (or switched off).
  Rigidbody* attachedRigidbody() const;
  /// World-space axis-aligned bounding box of the shape.
  Bounds bounds() const;
  /// The point of the shape nearest to `point` (the point itself when it lies inside). Meshes are
  /// treated as surfaces.
  Vector3 ClosestPoint(Vector3 point) const;
  /// Appends the shape's surface in world space: boxes as 12 triangles, spheres and capsules coarsely
  /// tessellated, meshes as they are. Triangles face outwards: Cross(b − a, c − a) points out of the shape.
  /// `indices` refer to `vertices` as a whole (offset by the vertices already present).
  void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const;

  /// The shape, scaled by `lossyScale`.
  virtual void Describe(ColliderShape& out, Vector3 lossyScale) const = 0;
  /// World position and rotation of the shape's frame: the object's pose moved by `center`.
  virtual void Frame(Vector3& position, Quaternion& rotation) const;

  void OnAttach() override;
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDetach() override;

 private:
  // Counted by the physics service, which keeps a record ready for each one there is.
  bool counted_ = false;
  void Count(bool makeService);
  friend class detail::PhysicsImpl;
  friend class CharacterController;
  detail::ColliderState* state_ = nullptr;  // set while registered with the physics world
};

}  // namespace peck
