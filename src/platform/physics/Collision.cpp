/*
 * Follows the collider held by a contact or a query hit to its scene object, body or transform,
 * and lists a hit's fields for records.
 */
#include "platform/physics/Collision.h"

#include "platform/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"

namespace peck {

// `collider` must be set; it is dereferenced without a test.
SceneObject& Collision::sceneObject() const { return collider->sceneObject(); }

// Looked up at each call, so it follows later changes of body.
Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.Get();
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.Get();
  return c ? &c->transform() : nullptr;
}

void RaycastHit::Describe(RecordBuilder<RaycastHit>& b) {
  b.Field("point", &RaycastHit::point)
      .Field("normal", &RaycastHit::normal)
      .Field("distance", &RaycastHit::distance)
      .Field("collider", &RaycastHit::collider)
      .Field("faceIndex", &RaycastHit::faceIndex)
      .Field("textureCoord", &RaycastHit::textureCoord);
}

}  // namespace peck
