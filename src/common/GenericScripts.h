#pragma once
// Uniform-scale animations for any caller: linear grow and shrink, and curve-driven pops in and out.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class SceneObject;

/// Run-long singleton that owns every scaling routine, so that switching the scaled object or its caller
/// off does not stop a scaling; nothing cancels one once started. The first instance persists across
/// scene loads and any later copy destroys its own object. Creating either switches the log output off.
class GenericScripts : public Component {
 public:
  /// The live instance, or nullptr.
  static GenericScripts* Instance();

  /// Scales `trans` uniformly and linearly over `time` seconds (scaled time): from 0 to `scale` when
  /// growing; from `scale` to 0 and then switched off when shrinking. Never switches the object on.
  void ScaleTo(SceneObject* trans, float time, float scale, bool isGrowing);
  /// Drives the uniform scale of `trans` by `curve`: forwards (time 0 to the curve's length, ending at
  /// scale 1) when `straight`, else backwards (ending at scale 0). With `activation` the object is
  /// switched on before a forward play and off after a backward play.
  void ScaleCurve(SceneObject* trans, const ValueCurve& curve, bool straight, bool activation);
  /// The curve scaling itself; start it on Instance() (the curve is copied into the routine).
  static Task ScaleCurveRoutine(Ref<SceneObject> trans, ValueCurve curve, bool straight, bool activation);

  void OnCreate() override;

 private:
  static Task ScaleToRoutine(Ref<SceneObject> trans, float time, float scale, bool isGrowing);
};

}  // namespace peck
