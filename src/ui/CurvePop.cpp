/*
 * Passes a pop to the shared scaler or, when there is none, writes the final scale itself, so
 * callers that poll the scale still finish.
 */
#include "ui/CurvePop.h"

#include "common/GenericScripts.h"
#include "platform/SceneObject.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

void CurvePop(SceneObject* piece, const ValueCurve& curve, bool forward, bool activation) {
  if (!piece) return;
  if (GenericScripts* scripts = GenericScripts::Instance()) {
    scripts->ScaleCurve(piece, curve, forward, activation);
    return;
  }
  // The curve is not read on this path.
  const float s = forward ? 1.0f : 0.0f;
  if (activation && forward) piece->SetActive(true);
  piece->transform().SetLocalScale({s, s, s});
  if (activation && !forward) piece->SetActive(false);
}

}  // namespace peck
