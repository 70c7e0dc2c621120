/*
 * Tracks one object inside a trigger volume; a later entry on a recorded layer replaces the
 * earlier one.
 */
#include "common/CollisionRecorder.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"

namespace peck {

void CollisionRecorder::OnTriggerEnter(Collider& other) {
  SceneObject& go = other.sceneObject();
  if (!layers.Contains(go.Layer())) return;
  target = &go;
  Debug::Log(go.Name());
}

void CollisionRecorder::OnTriggerExit(Collider& other) {
  // If A enters and then B, A leaving changes nothing, because target holds B.
  if (target == &other.sceneObject()) target.Reset();
}

PECK_COMPONENT(CollisionRecorder) {
  type.Field("layers", &CollisionRecorder::layers).Field("target", &CollisionRecorder::target);
}

}  // namespace peck
