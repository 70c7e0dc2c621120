#pragma once
// What a contact moment receives: the other collider, its body and where they touch.

#include <array>

#include "platform/Math.h"

namespace peck {

class Collider;
class Rigidbody;
class SceneObject;

/// One point where two colliders touch.
struct ContactPoint {
  /// World position, midway between the two surfaces.
  Vector3 point{};
  /// Unit world normal, pointing from the other collider towards this one.
  Vector3 normal{};
  /// Distance between the surfaces (negative: overlap), metres.
  float separation = 0;
};

/// A contact between this object's collider and another one, as the contact moments receive it.
/// Exits carry no contact points.
struct Collision {
  static constexpr int kMaxContacts = 4;

  /// The other collider.
  Collider* collider = nullptr;
  /// The other collider's body, or nullptr when it is static (or a character controller).
  Rigidbody* rigidbody = nullptr;
  /// This side's collider.
  Collider* thisCollider = nullptr;
  /// Velocity of the other side minus this side's at the first contact point, before the step, m/s.
  Vector3 relativeVelocity{};
  int contactCount = 0;
  std::array<ContactPoint, kMaxContacts> contacts{};

  /// The other collider's scene object.
  SceneObject& sceneObject() const;
  /// Length of `relativeVelocity`, m/s.
  float RelativeSpeed() const { return relativeVelocity.Magnitude(); }
  /// First contact point (zero when there is none).
  Vector3 Point() const { return contactCount > 0 ? contacts[0].point : Vector3{}; }
  /// First contact normal, pointing towards this side (zero when there is none).
  Vector3 Normal() const { return contactCount > 0 ? contacts[0].normal : Vector3{}; }
};

}  // namespace peck
