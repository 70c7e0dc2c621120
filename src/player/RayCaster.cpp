#include "player/RayCaster.h"

#include <algorithm>
#include <utility>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "player/Highlight.h"
#include "player/RayHit.h"

namespace peck {

namespace {
RayHit* RayHitOf(SceneObject* object) { return object ? object->GetComponent<RayHit>() : nullptr; }
}  // namespace

RayCaster::RayCaster() {
  areaColliderList.reserve(32);
  areaInfo.reserve(32);
  touching_.reserve(8);
}

void RayCaster::OnFrame() {
  if (!locked && isHighlight) {
    SimpleCast();
    SimpleHighlightTest();
    return;
  }
  if (simpleFocus) {
    ReleaseFocus();
    CursorOff();
  }
}

void RayCaster::SimpleCast() {
  const Transform& head = transform();
  const Vector3 origin = head.Position();
  const LayerMask mask = menuMode ? menuMask : playMask;
  castInfo = RaycastHit{};
  bool hit = TouchingCast(origin, head.Forward(), mask) ||
             Physics::SphereCast(origin, castRadius, head.Forward(), castInfo, maxLenght, mask,
                                 QueryTriggerInteraction::Collide);
  if (!hit && !menuMode) {
    if (SceneObject* front = frontColl.Get()) {
      castInfo = RaycastHit{};
      hit = Physics::SphereCast(front->transform().Position(), frontCastRadius, front->transform().Forward(),
                                castInfo, maxLenght, frontMask, QueryTriggerInteraction::Collide);
    }
  }
  if (hit && castInfo.collider.Get()) {
    const bool blocked = Physics::Linecast(origin, castInfo.point, terrainMask, QueryTriggerInteraction::Ignore);
    hasTarget = blocked ? menuMode : true;
  } else {
    hasTarget = false;
  }
}

// A sweep does not see what its sphere already overlaps where it starts: with the head poked into a
// piece of bread or right against a button, the sweep would pass through it and the peck would miss (and
// walk away). What the sphere touches at the head counts as hit at distance 0, the nearest first, as long
// as it is not behind the head.
bool RayCaster::TouchingCast(Vector3 origin, Vector3 forward, LayerMask mask) {
  touching_.clear();
  Physics::OverlapSphere(origin, castRadius, touching_, mask, QueryTriggerInteraction::Collide);
  Collider* nearest = nullptr;
  Vector3 nearestPoint;
  float nearestDistance = 0;
  for (Collider* collider : touching_) {
    const Vector3 point = collider->ClosestPoint(origin);
    if (Vector3::Dot(point - origin, forward) < 0) continue;
    const float distance = Vector3::Distance(point, origin);
    if (!nearest || distance < nearestDistance) {
      nearest = collider;
      nearestPoint = point;
      nearestDistance = distance;
    }
  }
  if (!nearest) return false;
  castInfo.collider = nearest;
  castInfo.point = nearestPoint;
  castInfo.distance = 0;
  const Vector3 away = origin - nearestPoint;
  castInfo.normal = away.Magnitude() > 1e-5f ? away.Normalized() : -forward;
  return true;
}

void RayCaster::SimpleHighlightTest() {
  if (!hasTarget) {
    ReleaseFocus();
    CursorOff();
    return;
  }
  Collider* collider = castInfo.collider.Get();
  if (!collider) return;  // only when a reaction destroyed it since the sweep
  SceneObject* target = &collider->sceneObject();
  if (simpleFocus.Get() == target) return;
  // The new focus hears of its focus before the old one hears of its loss.
  if (RayHit* rayHit = RayHitOf(target)) rayHit->InFocus.Invoke();
  ReleaseFocus();
  simpleFocus = target;
  if (Highlight* c = cursor.Get()) c->HighlightOn();
}

void RayCaster::ReleaseFocus() {
  // A destroyed focus reads as empty and hears nothing.
  if (RayHit* rayHit = RayHitOf(simpleFocus.Get())) rayHit->OutFocus.Invoke();
  simpleFocus.Reset();
}

void RayCaster::CursorOff() {
  if (Highlight* c = cursor.Get()) c->HighlightOff();
}

void RayCaster::AreaCast() {
  const Transform& head = transform();
  Physics::SphereCastAll(head.Position(), turboRadius, head.Forward(), areaInfo, turboLenght, playMask,
                         QueryTriggerInteraction::Collide);
  // Nearest first, equal distances in the cast's order. An insertion sort in place: the hits are few,
  // and a stable sort of the library takes a scratch buffer from the heap on every call, every frame.
  for (std::size_t i = 1; i < areaInfo.size(); ++i)
    for (std::size_t j = i; j > 0 && areaInfo[j].distance < areaInfo[j - 1].distance; --j)
      std::swap(areaInfo[j], areaInfo[j - 1]);
  areaColliderList.clear();
  for (const RaycastHit& hit : areaInfo) {
    Collider* collider = hit.collider.Get();
    if (!collider) continue;
    SceneObject& object = collider->sceneObject();
    if (terrainMask.Contains(object.Layer())) continue;
    areaColliderList.emplace_back(&object);
  }
}

PECK_COMPONENT(RayCaster) {
  // A peck acts on what the aim sweep found in the same frame, so the sweep runs before the peck detector
  // and everything else that reads it, wherever the head sits in the scene file.
  type.FrameOrder(RayCaster::kFrameOrder);
  type.Field("locked", &RayCaster::locked)
      .Field("menuMode", &RayCaster::menuMode)
      .Field("castRadius", &RayCaster::castRadius)
      .Field("maxLenght", &RayCaster::maxLenght)
      .Field("turboLenght", &RayCaster::turboLenght)
      .Field("turboRadius", &RayCaster::turboRadius)
      .Field("playMask", &RayCaster::playMask)
      .Field("frontMask", &RayCaster::frontMask)
      .Field("menuMask", &RayCaster::menuMask)
      .Field("terrainMask", &RayCaster::terrainMask)
      .Field("hasTarget", &RayCaster::hasTarget)
      .Field("cursor", &RayCaster::cursor)
      .Field("frontColl", &RayCaster::frontColl)
      .Field("frontCastRadius", &RayCaster::frontCastRadius)
      .Field("castInfo", &RayCaster::castInfo)
      .Field("simpleFocus", &RayCaster::simpleFocus)
      .Field("isHighlight", &RayCaster::isHighlight)
      .Field("areaInfo", &RayCaster::areaInfo)
      .Field("areaColliderList", &RayCaster::areaColliderList)
      .Operation("AreaCast", &RayCaster::AreaCast);
}

}  // namespace peck
