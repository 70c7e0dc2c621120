/*
 * Keeps the contents list and the tag counts up to date from trigger events: both handlers update
 * zoneElement, then use CountOf to find the counter for the object's tag.
 */
#include "ai/AI_AreaSensor.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"

namespace peck {

// Room for 32 entries up front, so entering colliders cause no allocation until the list outgrows
// that.
AI_AreaSensor::AI_AreaSensor() { zoneElement.reserve(32); }

int* AI_AreaSensor::CountOf(const std::string& tag) {
  if (tag == enemyTag) return &enemyCount;
  if (tag == breadTag) return &breadCount;
  if (tag == treatTag) return &treatCount;
  if (tag == powerUpTag) return &powerUpCount;
  return nullptr;
}

void AI_AreaSensor::OnTriggerEnter(Collider& other) {
  SceneObject* go = &other.sceneObject();
  zoneElement.emplace_back(go);
  if (int* count = CountOf(go->Tag())) ++*count;
}

void AI_AreaSensor::OnTriggerExit(Collider& other) {
  SceneObject* go = &other.sceneObject();
  const auto it = std::find(zoneElement.begin(), zoneElement.end(), Ref<SceneObject>(go));
  // Erases one entry, the oldest: an object with two colliders inside stays listed until the
  // second leaves.
  if (it != zoneElement.end()) zoneElement.erase(it);
  if (int* count = CountOf(go->Tag())) --*count;
}

PECK_COMPONENT(AI_AreaSensor) {
  type.Field("zoneElement", &AI_AreaSensor::zoneElement)
      .Field("enemyCount", &AI_AreaSensor::enemyCount)
      .Field("breadCount", &AI_AreaSensor::breadCount)
      .Field("treatCount", &AI_AreaSensor::treatCount)
      .Field("powerUpCount", &AI_AreaSensor::powerUpCount);
}

}  // namespace peck
