#include "ai/AI_Target.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"

namespace peck {

namespace {
// Entries per kind held without growing: enough for a crowded throw zone, or a pigeon's five-metre sensor
// amid a flock of a thousand on a level's lawn (some 100 in reach, more where they gather).
constexpr std::size_t kReservedElements = 256;
}  // namespace

void AI_Target::SensorTarget::TestAdd(SceneObject* go) {
  if (go && mask.Contains(go->Layer()) && go->CompareTag(tag)) elements.emplace_back(go);
}

void AI_Target::SensorTarget::TestRemove(SceneObject* go) {
  if (!go || !mask.Contains(go->Layer())) return;
  const auto it = std::find(elements.begin(), elements.end(), Ref<SceneObject>(go));
  if (it != elements.end()) elements.erase(it);
}

void AI_Target::OnCreate() {
  for (SensorTarget& entry : targetElements) entry.elements.reserve(kReservedElements);
}

void AI_Target::OnActivate() {
  for (SensorTarget& entry : targetElements) entry.elements.clear();
}

void AI_Target::OnDeactivate() {
  for (SensorTarget& entry : targetElements) entry.elements.clear();
}

void AI_Target::OnTriggerEnter(Collider& other) {
  SceneObject* go = &other.sceneObject();
  if (toAvoid == go) return;
  for (SensorTarget& entry : targetElements) entry.TestAdd(go);
}

void AI_Target::OnTriggerExit(Collider& other) {
  SceneObject* go = &other.sceneObject();
  if (go == &sceneObject().Root()) return;
  for (SensorTarget& entry : targetElements) entry.TestRemove(go);
}

void AI_Target::SensorTarget::Describe(RecordBuilder<SensorTarget>& record) {
  record.Field("elements", &SensorTarget::elements).Field("mask", &SensorTarget::mask).Field("tag", &SensorTarget::tag);
}

PECK_COMPONENT(AI_Target) {
  type.Field("targetElements", &AI_Target::targetElements)
      .Field("toAvoid", &AI_Target::toAvoid);
}

}  // namespace peck
