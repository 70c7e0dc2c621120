/*
 * Works in two stages: frames first wait for a light direction, then test the line of sight and
 * move v toward 0 or 1. The value is kept between frames, which turns a yes-or-no test into a
 * fade.
 */
#include "environment/FlareEffect.h"

#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/physics/Physics.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Shader.h"

namespace peck {

void FlareEffect::OnFrame() {
  // Zero means not picked up yet. Once set, the direction is not read again.
  if (lampDir == Vector3::Zero()) {
    const Vector4 d = Shader::GetGlobalVector("_mainlightdirection");
    lampDir = Vector3(d.x, d.y, d.z);
    return;
  }
  SceneObject* c = cam.Get();
  if (!c) return;
  // Negated because lampDir points away from the light.
  const bool blocked = Physics::SphereCast(c->transform().Position(), castRadius, -lampDir, hit, Mathf::Infinity,
                                           mask, QueryTriggerInteraction::Ignore);
  // At flareSpeed 2 and 0.02 s frames the step is 0.04, a full fade in 0.5 s.
  const float step = Time::DeltaTime() * flareSpeed;
  v = Mathf::Clamp01(blocked ? v - step : v + step);
  if (MeshRenderer* r = rend.Get())
    if (Material* m = r->material()) m->SetFloat("_control", v);
}

PECK_COMPONENT(FlareEffect) {
  type.Field("rend", &FlareEffect::rend)
      .Field("cam", &FlareEffect::cam)
      .Field("mask", &FlareEffect::mask)
      .Field("castRadius", &FlareEffect::castRadius)
      .Field("flareSpeed", &FlareEffect::flareSpeed)
      .Field("lampDir", &FlareEffect::lampDir)
      .Field("v", &FlareEffect::v)
      .Field("hit", &FlareEffect::hit);
}

}  // namespace peck
