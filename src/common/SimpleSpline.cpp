/*
 * Evaluates a cubic Bezier from the live positions of its control objects, so moving one reshapes
 * the curve at the next call.
 */
#include "common/SimpleSpline.h"

#include "common/Bezier.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

SimpleSpline::SimpleSpline() : points(4) {}

Vector3 SimpleSpline::Control(std::size_t i) const {
  // Scene data may list fewer than four points; the rest read as the origin.
  if (i >= points.size()) return Vector3::Zero();
  SceneObject* p = points[i].Get();
  return p ? p->transform().Position() : Vector3::Zero();
}

Vector3 SimpleSpline::GetPoint(float t) const {
  return transform().TransformPoint(Bezier::GetPoint(Control(0), Control(1), Control(2), Control(3), t));
}

Vector3 SimpleSpline::GetVelocity(float t) const {
  const Vector3 d = Bezier::GetFirstDerivative(Control(0), Control(1), Control(2), Control(3), t);
  // TransformPoint also adds the object's position; subtracting it leaves the derivative only
  // rotated and scaled.
  return transform().TransformPoint(d) - transform().Position();
}

Vector3 SimpleSpline::GetDirection(float t) const { return GetVelocity(t).Normalized(); }

PECK_COMPONENT(SimpleSpline) { type.Field("points", &SimpleSpline::points); }

}  // namespace peck
