#pragma once
// Pops of display pieces and menus along a scale curve, on the shared scaling component.

namespace peck {

class SceneObject;
class ValueCurve;

/// Curve-scales `piece` forwards (pop in, ending at scale 1) or backwards (pop out, ending at 0) on
/// GenericScripts; with `activation` it is switched on first or off at the end. Without the scaling
/// component the pop takes its end state at once, so that nothing waits for it forever. Skips a missing
/// piece.
void CurvePop(SceneObject* piece, const ValueCurve& curve, bool forward, bool activation = true);

}  // namespace peck
