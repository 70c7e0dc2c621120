/*
 * Places the object on a spline and optionally aims it, every frame or on request.
 */
#include "common/SplinePosition.h"

#include "common/SimpleSpline.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

void SplinePosition::OnFrame() { UpdatePosition(); }

void SplinePosition::UpdatePosition() {
  SimpleSpline* s = spline.Get();
  if (!s) return;
  // GetPoint passes the control points' world positions through the spline's transform, which adds
  // its position once more; this takes that back out.
  pos = s->GetPoint(position) - s->transform().Position();
  transform().SetPosition(pos);
  if (!oriented) return;
  // The look depends on where the rider stands, so it follows SetPosition.
  if (SceneObject* t = target.Get()) transform().LookAt(t->transform().Position(), normal);
  transform().Rotate(correction, Space::Self);
}

PECK_COMPONENT(SplinePosition) {
  type.Field("position", &SplinePosition::position)
      .Field("oriented", &SplinePosition::oriented)
      .Field("spline", &SplinePosition::spline)
      .Field("target", &SplinePosition::target)
      .Field("normal", &SplinePosition::normal)
      .Field("correction", &SplinePosition::correction)
      .Field("pos", &SplinePosition::pos)
      .Operation("UpdatePosition", &SplinePosition::UpdatePosition);
}

}  // namespace peck
