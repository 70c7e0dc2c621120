#include "platform/devices/ViewQuery.h"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/rendering/Renderer.h"

namespace peck {

namespace {

constexpr float kTooSmall = 0.01f;

// What a player sees of an object: its first solid or trigger collider's bounds in its subtree, else its
// pivot and no size.
void SeenBounds(const SceneObject& object, Vector3& centre, Vector3& extents) {
  if (const Collider* collider = object.GetComponentInChildren<Collider>()) {
    const Bounds b = collider->bounds();
    centre = b.center;
    extents = b.extents;
    return;
  }
  centre = object.transform().Position();
  extents = {};
}

}  // namespace

ViewQuery::ViewQuery() {
  candidates_.reserve(256);
  hits_.reserve(64);
}

bool ViewQuery::ShowsItself(const SceneObject& object) {
  if (!object.ActiveInHierarchy()) return false;
  thread_local std::vector<Renderer*> renderers;
  thread_local std::vector<Collider*> colliders;
  renderers.clear();
  colliders.clear();
  object.GetComponents(renderers);
  for (const Renderer* r : renderers)
    if (r->IsShown()) return true;
  object.GetComponents(colliders);
  for (const Collider* c : colliders)
    if (c->IsActiveAndEnabled() && !c->isTrigger) return true;
  return false;
}

bool ViewQuery::Shows(const SceneObject& object) {
  if (!object.ActiveInHierarchy()) return false;
  if (ShowsItself(object)) return true;
  for (const Transform* child : object.transform().Children())
    if (Shows(child->sceneObject())) return true;
  return false;
}

void ViewQuery::Look(const Transform& eye, const Classifier& classify, std::vector<VisibleObject>& out) {
  out.clear();
  eye_ = &eye.sceneObject();
  World& world = eye.sceneObject().world();
  eyePosition_ = eye.Position();
  eyeForward_ = eye.Forward();
  const Transform* root = &eye;
  while (root->Parent()) root = root->Parent();
  eyeRoot_ = &root->sceneObject();
  // The player's own body and head do not hide anything from the player.
  std::uint32_t mask = 0xffffffffu;
  for (const char* own : {"Player", "PlayerHead"})
    if (const int layer = world.LayerIndex(own); layer >= 0) mask &= ~(1u << layer);
  blockMask_ = mask;
  candidates_.clear();
  for (const SceneObject* root : world.Roots()) {
    if (root->ActiveInHierarchy()) Visit(*root, classify);
  }
  std::sort(candidates_.begin(), candidates_.end(), [](const VisibleObject& a, const VisibleObject& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.id.index < b.id.index;
  });
  // Seen when the line to its centre, or failing that to a point near one of its edges, is clear: a thing
  // partly behind another still shows.
  for (const VisibleObject& c : candidates_) {
    if (out.size() >= most) break;
    const Vector3 e = c.extents * 0.8f;
    const Vector3 edges[] = {{0, e.y, 0}, {e.x, 0, 0}, {-e.x, 0, 0}, {0, 0, e.z}, {0, 0, -e.z}};
    bool clear = Clear(*c.object, c.point);
    for (const Vector3& edge : edges) clear = clear || (edge != Vector3{} && Clear(*c.object, c.point + edge));
    if (clear) out.push_back(c);
  }
}

bool ViewQuery::Clear(const SceneObject& object, Vector3 point) {
  // The first thing on the line that is not the player's own decides; the object's own parts do not hide it.
  const Vector3 toward = point - eyePosition_;
  const float distance = toward.Magnitude();
  if (distance <= 1e-4f) return true;
  Physics::RaycastAll(eyePosition_, toward, hits_, distance, LayerMask{blockMask_}, QueryTriggerInteraction::Ignore);
  for (const RaycastHit& hit : hits_) {
    const Transform* blocker = hit.transform();
    if (!blocker || IsOwn(*blocker)) continue;
    return blocker->IsChildOf(object.transform());
  }
  return true;
}

bool ViewQuery::IsOwn(const Transform& t) const {
  const Transform* root = &t;
  while (root->Parent()) root = root->Parent();
  return &root->sceneObject() == eyeRoot_ || root->sceneObject().CompareTag("player");
}

void ViewQuery::Visit(const SceneObject& object, const Classifier& classify) {
  if (!object.ActiveInHierarchy() || &object == eye_) return;
  const int kind = classify(object);
  if (kind < 0) {
    for (const Transform* child : object.transform().Children()) Visit(child->sceneObject(), classify);
    return;
  }
  // Only what is drawn or solid can be seen (a pool's holder object is neither, nor a sign switched off).
  if (!Shows(object)) return;
  // Shrunk away to nothing (a button popping out): nothing to see.
  const Vector3 scale = object.transform().LossyScale();
  if (std::fabs(scale.x) < kTooSmall || std::fabs(scale.y) < kTooSmall || std::fabs(scale.z) < kTooSmall) return;
  Vector3 centre, extents;
  SeenBounds(object, centre, extents);
  const Vector3 toward = centre - eyePosition_;
  const float distance = toward.Magnitude();
  if (distance > range) return;
  const float angle = distance > 1e-4f ? Vector3::Angle(eyeForward_, toward) : 0.0f;
  if (angle > halfAngle) return;
  candidates_.push_back({object.Id(), &object, kind, centre, extents, distance, angle});
}

}  // namespace peck
