#pragma once
// The result of a ray, line or sweep query.

#include <cstdint>

#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

template <class R>
class RecordBuilder;

class Collider;
class Rigidbody;
class Transform;

/// Whether a query counts trigger volumes.
enum class QueryTriggerInteraction : std::uint8_t {
  UseGlobal,  ///< as Physics::QueriesHitTriggers() says (true unless changed)
  Ignore,     ///< triggers are never hit
  Collide,    ///< triggers are hit like solid colliders
};

/// Where a ray or sweep touched a collider. A miss (or a made-up hit) has no collider.
struct RaycastHit {
  /// World position of the contact, metres.
  Vector3 point{};
  /// Unit world normal of the surface that was hit.
  Vector3 normal{};
  /// Distance along the query from its origin, metres.
  float distance = 0;
  /// The collider that was hit; empty for a miss. Reads as empty once the collider is destroyed.
  Ref<Collider> collider;
  /// Not filled by the queries; kept for records that carry them.
  int faceIndex = 0;
  Vector2 textureCoord{};

  /// The hit collider's body, or nullptr.
  Rigidbody* rigidbody() const;
  /// The hit collider's transform, or nullptr.
  Transform* transform() const;

  static void Describe(RecordBuilder<RaycastHit>& b);
};

}  // namespace peck
