/*
 * Both trigger callbacks share one filter, and the mode flag, read at each contact, decides
 * whether an entering object is stored or struck at once through AI_Methods::HitTarget.
 */
#include "ai/FrontHit.h"

#include "ai/AI_Methods.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"

namespace peck {

void FrontHit::OnActivate() { recordedTarget.Reset(); }

bool FrontHit::Counts(SceneObject& go) { return mask.Contains(go.Layer()) && &go != &sceneObject().Root(); }

void FrontHit::OnTriggerEnter(Collider& other) {
  SceneObject& go = other.sceneObject();
  if (!Counts(go)) return;
  if (record) {
    recordedTarget = &go;
    return;
  }
  AI_Methods::HitTarget(&go, runOverForce, &sceneObject().Root(), runOverDamage);
  Trig.Invoke();
}

void FrontHit::OnTriggerExit(Collider& other) {
  if (!record) return;
  SceneObject& go = other.sceneObject();
  // A newer entrant replaces the older: if A enters, then B, A leaving keeps B, but B leaving
  // clears the reference even with A still inside.
  if (Counts(go) && recordedTarget == &go) recordedTarget.Reset();
}

PECK_COMPONENT(FrontHit) {
  type.Field("record", &FrontHit::record)
      .Field("Trig", &FrontHit::Trig)
      .Field("mask", &FrontHit::mask)
      .Field("runOverForce", &FrontHit::runOverForce)
      .Field("runOverDamage", &FrontHit::runOverDamage)
      .Field("debugSphere", &FrontHit::debugSphere)
      .Field("recordedTarget", &FrontHit::recordedTarget);
}

}  // namespace peck
