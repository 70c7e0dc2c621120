/*
 * Keeps a moving object's recent positions in a fixed ring buffer. `OnCreate` makes the storage,
 * activation empties the trail and joins the service's list, and each `Advance` ages the points,
 * drops expired ones and may add one. `first_` is the oldest point's slot and `count_` the number
 * in use.
 */
#include "platform/rendering/TrailRenderer.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/ServiceCount.h"
#include "platform/World.h"
#include "platform/rendering/RenderingService.h"

namespace peck {

void TrailRenderer::OnCreate() { points_.resize(kMaxPoints); }

void TrailRenderer::Clear() {
  first_ = 0;
  count_ = 0;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= count_) return Vector3::Zero();
  // Wraps past the end of the storage: with `first_` 250, index 10 is slot 260 % 256 = 4.
  return points_[static_cast<std::size_t>((first_ + index) % kMaxPoints)].position;
}

void TrailRenderer::Advance(float deltaTime) {
  if (points_.empty()) return;
  for (int i = 0; i < count_; ++i) points_[static_cast<std::size_t>((first_ + i) % kMaxPoints)].age += deltaTime;
  // Points are stored oldest first and age together, so checking the front one is enough.
  while (count_ > 0 && points_[static_cast<std::size_t>(first_)].age >= time) {
    first_ = (first_ + 1) % kMaxPoints;
    --count_;
  }
  if (!emitting) return;
  const Vector3 here = transform().Position();
  if (count_ > 0 && Vector3::Distance(GetPosition(count_ - 1), here) <= minVertexDistance) return;
  // When full, the oldest slot is freed and reused at once: `first_` 5 becomes 6, and the new
  // point goes to (6 + 255) % 256 = 5.
  if (count_ == kMaxPoints) {
    first_ = (first_ + 1) % kMaxPoints;
    --count_;
  }
  points_[static_cast<std::size_t>((first_ + count_) % kMaxPoints)] = {here, 0};
  ++count_;
}

// Counted from the moment it is put on its object, once the service exists (it is not made early for it).
void TrailRenderer::OnAttach() { counted_ = CountInService(*this, &RenderingService::trails); }
void TrailRenderer::OnDetach() { UncountInService(*this, &RenderingService::trails, counted_); }

void TrailRenderer::OnActivate() {
  // Points from before it was hidden would join across the gap.
  Clear();
  sceneObject().world().Service<RenderingService>().trails.Add(this);
}

void TrailRenderer::OnDeactivate() {
  if (auto* service = sceneObject().world().FindService<RenderingService>()) service->trails.Remove(this);
}

PECK_COMPONENT(TrailRenderer) {
  type.Base<Renderer>()
      .Field("time", &TrailRenderer::time)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
      .Operation("Clear", &TrailRenderer::Clear);
}

}  // namespace peck
