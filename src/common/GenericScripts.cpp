/*
 * Scales objects over time on behalf of other code, from a single instance that persists across
 * scenes. ScaleTo and ScaleCurve only start routines on this component and return at once; the
 * routines then set a uniform scale each frame and finish with an exact end value.
 */
#include "common/GenericScripts.h"

#include "common/ExtensionMethods.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace peck {

namespace {
void SetUniformScale(SceneObject& object, float scale) { object.transform().SetLocalScale({scale, scale, scale}); }
}  // namespace

GenericScripts* GenericScripts::Instance() { return InstanceOf<GenericScripts>(); }

void GenericScripts::OnCreate() {
  GenericScripts* existing = Instance();
  if (existing && existing != this) {
    SceneObject::Destroy(&sceneObject());
  } else {
    SetInstanceOf(this);
    sceneObject().MarkPersistent();
  }
  // Runs for a duplicate too, as the branch above does not return.
  Debug::SetEnabled(false);
}

void GenericScripts::ScaleTo(SceneObject* trans, float time, float scale, bool isGrowing) {
  StartRoutine(ScaleToRoutine(trans, time, scale, isGrowing));
}

void GenericScripts::ScaleCurve(SceneObject* trans, const ValueCurve& curve, bool straight, bool activation) {
  StartRoutine(ScaleCurveRoutine(trans, curve, straight, activation));
}

Task GenericScripts::ScaleToRoutine(Ref<SceneObject> trans, float time, float scale, bool isGrowing) {
  // The start comes from the arguments, not from the object's present scale, so shrinking first
  // jumps to scale.
  const float start = isGrowing ? 0 : scale;
  const float end = isGrowing ? scale : 0;
  float t = 0;
  while (t <= time) {
    SceneObject* object = trans.Get();
    if (!object) co_return;
    // With time 2 and scale 3, t = 0.5 gives 0.75 when growing and 2.25 when shrinking.
    SetUniformScale(*object, ExtensionMethods::Remap(t, 0, time, start, end));
    co_await NextFrame{};
    t += Time::DeltaTime();
  }
  // The last step in the loop usually falls short of time, so the end value is set here; the
  // object may have gone during the wait, hence the new lookup.
  SceneObject* object = trans.Get();
  if (!object) co_return;
  if (isGrowing) {
    SetUniformScale(*object, scale);
  } else {
    SetUniformScale(*object, 0);
    object->SetActive(false);
  }
}

// The curve is taken by value because the routine outlives the call that started it, and with it
// perhaps the caller's curve.
Task GenericScripts::ScaleCurveRoutine(Ref<SceneObject> trans, ValueCurve curve, bool straight, bool activation) {
  const float length = curve.Length();
  if (straight) {
    if (activation)
      if (SceneObject* object = trans.Get()) object->SetActive(true);
    for (float i = 0; i < length; i += Time::DeltaTime()) {
      SceneObject* object = trans.Get();
      if (!object) co_return;  // nothing left to scale
      SetUniformScale(*object, curve.Evaluate(i));
      co_await NextFrame{};
    }
    // The forward play always ends at full size, whatever the curve's last value.
    if (SceneObject* object = trans.Get()) SetUniformScale(*object, 1);
  } else {
    // Backward play reads the same curve from its end toward 0.
    for (float i = length; i > 0; i -= Time::DeltaTime()) {
      SceneObject* object = trans.Get();
      if (!object) co_return;
      SetUniformScale(*object, curve.Evaluate(i));
      co_await NextFrame{};
    }
    if (SceneObject* object = trans.Get()) {
      SetUniformScale(*object, 0);
      // Switched off only after the shrink, so that it stays visible throughout.
      if (activation) object->SetActive(false);
    }
  }
}

PECK_COMPONENT(GenericScripts) {}

}  // namespace peck
