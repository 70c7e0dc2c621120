/*
 * Turns a trigger entry into a hit: it builds a RaycastHit by hand, stores it in the object's
 * RayHit record and invokes that record's hook. The collided list makes an entry count once, and
 * OnTriggerExit removes the collider so that it can be struck again.
 */
#include "environment/PlatformDeflect.h"

#include <algorithm>

#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "player/PlayerManager.h"
#include "player/RayHit.h"

namespace peck {

void PlatformDeflect::OnTriggerEnter(Collider& other) {
  const Ref<Collider> c(&other);
  if (std::find(collided.begin(), collided.end(), c) != collided.end()) return;
  SceneObject& go = other.sceneObject();
  if (mask.Contains(go.Layer())) {
    const Vector3 at = go.transform().Position();
    RaycastHit hit;
    hit.point = at;
    // The offset is added in world axes. A bumper at (0, 1, 0) with center (0, -1, 0) pushes an
    // object at (2, 0, 0) along (2, 0, 0), not normalised.
    hit.normal = fromCenter ? at - (transform().Position() + center) : fixedJump;
    if (RayHit* record = go.GetComponent<RayHit>()) {
      // Filled before Hit is invoked, so that listeners find this hit in the record.
      record->SetRayHit(&sceneObject(), hit, strenght, isDeflection, true, isDeflection ? platformDamage : 0, false);
      record->Hit.Invoke();
    }
    if (AudioSource* s = sound.Get()) {
      s->pitch = Random::Range(0.8f, 1.2f);
      s->Play();
    }
  }
  // Colliders destroyed while inside never leave; they are dropped here so the list stays small.
  std::erase_if(collided, [](const Ref<Collider>& r) { return !r; });
  // Colliders on other layers are remembered too.
  collided.push_back(c);
}

void PlatformDeflect::OnTriggerExit(Collider& other) { std::erase(collided, Ref<Collider>(&other)); }

PECK_COMPONENT(PlatformDeflect) {
  type.Field("playerManager", &PlatformDeflect::playerManager)
      .Field("sound", &PlatformDeflect::sound)
      .Field("debugLenght", &PlatformDeflect::debugLenght)
      .Field("strenght", &PlatformDeflect::strenght)
      .Field("isDeflection", &PlatformDeflect::isDeflection)
      .Field("fromCenter", &PlatformDeflect::fromCenter)
      .Field("center", &PlatformDeflect::center)
      .Field("fixedJump", &PlatformDeflect::fixedJump)
      .Field("mask", &PlatformDeflect::mask)
      .Field("platformDamage", &PlatformDeflect::platformDamage)
      .Field("collided", &PlatformDeflect::collided);
}

}  // namespace peck
