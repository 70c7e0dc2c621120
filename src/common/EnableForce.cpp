/*
 * Launches a body with a randomly spread impulse and a spin on each activation.
 */
#include "common/EnableForce.h"

#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/physics/Rigidbody.h"

namespace peck {

void EnableForce::OnActivate() {
  Rigidbody* b = body.Get();
  if (!b) return;
  const float rx = Random::Range(-random, random);
  // The lower bound of 0 keeps the random part from pointing downward.
  const float ry = Random::Range(0.0f, random);
  const float rz = Random::Range(-random, random);
  // With the default fields the sum is between about 1.41 and 2 long, so the impulse is between
  // about 5.7 and 8.
  b->AddForce((baseVector + Vector3(rx, ry, rz).Normalized()) * strenght, ForceMode::Impulse);
  const float sx = Random::Range(-random, random);
  const float sy = Random::Range(-random, random);
  const float sz = Random::Range(-random, random);
  b->AddTorque(Vector3(sx, sy, sz).Normalized(), ForceMode::Force);
}

PECK_COMPONENT(EnableForce) {
  type.Field("body", &EnableForce::body)
      .Field("strenght", &EnableForce::strenght)
      .Field("random", &EnableForce::random)
      .Field("baseVector", &EnableForce::baseVector);
}

}  // namespace peck
