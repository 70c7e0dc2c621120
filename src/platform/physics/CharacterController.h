#pragma once
// A character controller: an upright capsule moved by collide-and-slide, with a grounded flag and a
// callback for each contact during a move.

#include <cstdint>

#include "platform/physics/Collider.h"

namespace peck {

class CharacterController;

/// Which sides of the capsule touched something during a move (bit set).
enum CollisionFlags : std::uint8_t {
  CollisionNone = 0,
  CollisionSides = 1,
  CollisionAbove = 2,
  CollisionBelow = 4,
};

/// One contact of a controller during a move.
struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  /// What was hit.
  Collider* collider = nullptr;
  /// World contact point on the surface that was hit.
  Vector3 point{};
  /// Unit world normal of that surface at the contact.
  Vector3 normal{};
  /// Unit direction of the part of the move that ran into the contact.
  Vector3 moveDirection{};
  /// Length of that part of the move, metres.
  float moveLength = 0;
};

/// Components on a controller's object that also derive from this hear of each contact of its moves
/// (called only while they are active and enabled, in component order, during Move).
class ControllerHitReceiver {
 public:
  virtual ~ControllerHitReceiver() = default;
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

/// An upright capsule (always along the world's up axis, whatever the object's rotation) that moves only
/// when asked. `Move` slides along what it runs into, climbs steps up to `stepOffset`, does not climb slopes
/// steeper than `slopeLimit`, keeps `skinWidth` of clearance, and stands on the ground when it ends on a
/// walkable surface. It does not tunnel: each part of a move is one continuous sweep. Setting the transform
/// places the capsule there without collision. Other bodies collide with it (it is not pushed by them) and
/// triggers see it enter and leave; its own object's colliders and those below it are ignored. Walkable means
/// a surface normal within `slopeLimit` of up; `isGrounded` is true when the move ended standing on such a
/// surface (a step's edge counts). Switching the component off takes the capsule out of the world (Move
/// then does nothing). The inherited `isTrigger` is ignored.
class CharacterController : public Collider {
 public:
  /// Radius before the object's scale (largest horizontal scale), metres.
  float radius = 0.5f;
  /// Length end to end before the object's scale (vertical scale), metres.
  float height = 2.0f;
  /// Clearance kept from surfaces, metres.
  float skinWidth = 0.08f;
  /// Steepest walkable slope, degrees.
  float slopeLimit = 45.0f;
  /// Highest step climbed without a jump, metres.
  float stepOffset = 0.3f;

  /// Moves by `motion` (world metres) with collision; returns the sides that touched something.
  /// Reports each contact to the object's ControllerHitReceiver components.
  CollisionFlags Move(Vector3 motion);
  /// Whether the last move ended on walkable ground.
  bool isGrounded() const { return grounded_; }
  /// Sides touched during the last move.
  CollisionFlags collisionFlags() const { return flags_; }
  /// Displacement of the last move divided by the frame time, m/s.
  Vector3 velocity() const { return velocity_; }

  /// World centre of the capsule.
  Vector3 WorldCenter() const;
  /// Scaled radius and end-to-end height.
  float WorldRadius() const;
  float WorldHeight() const;

  void Describe(ColliderShape& out, Vector3 lossyScale) const override;
  /// The capsule stays upright: its frame has the object's position moved by `center`, and no rotation.
  void Frame(Vector3& position, Quaternion& rotation) const override;

 private:
  friend class detail::PhysicsImpl;
  bool grounded_ = false;
  CollisionFlags flags_ = CollisionNone;
  Vector3 velocity_{};
};

}  // namespace peck
