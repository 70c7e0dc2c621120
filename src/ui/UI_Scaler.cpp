/*
 * Grows or shrinks an object over several frames, using the scale itself as the progress. SetState
 * records the direction and replaces the running routine, so a reversal carries on from the
 * current size.
 */
#include "ui/UI_Scaler.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/rendering/Renderer.h"

namespace peck {

namespace {
void SetUniformScale(Transform& t, float s) { t.SetLocalScale({s, s, s}); }
}  // namespace

void UI_Scaler::OnActivate() {
  active = false;
  SetUniformScale(transform(), 0);
  if (doOnEnable) SetState(true);
}

void UI_Scaler::SetState(bool isActive) {
  active = isActive;
  // Two routines left running would both write the scale, one against the other.
  StopAllRoutines();
  StartRoutine(Scaling());
}

Task UI_Scaler::Scaling() {
  Transform& t = transform();
  if (active) {
    if (Renderer* r = rend.Get()) r->SetEnabled(true);
    // With inSpeed 4 and frames of 0.1 s the scale runs 0, 0.4, 0.8, 1.2 and is then set to
    // exactly 1. The loop ends only with a positive speed.
    while (t.LocalScale().x <= 1) {
      SetUniformScale(t, t.LocalScale().x + inSpeed * Time::DeltaTime());
      co_await NextFrame{};
    }
    SetUniformScale(t, 1);
  } else {
    while (t.LocalScale().x >= 0) {
      SetUniformScale(t, t.LocalScale().x - outSpeed * Time::DeltaTime());
      co_await NextFrame{};
    }
    SetUniformScale(t, 0);
    if (Renderer* r = rend.Get())
      r->SetEnabled(false);
    else
      sceneObject().SetActive(false);
  }
}

PECK_COMPONENT(UI_Scaler) {
  type.Field("rend", &UI_Scaler::rend)
      .Field("active", &UI_Scaler::active)
      .Field("inSpeed", &UI_Scaler::inSpeed)
      .Field("outSpeed", &UI_Scaler::outSpeed)
      .Field("doOnEnable", &UI_Scaler::doOnEnable)
      .Operation("SetState", &UI_Scaler::SetState);
}

}  // namespace peck
