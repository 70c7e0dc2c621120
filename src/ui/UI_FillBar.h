#pragma once
// The score bar: a line that fills from its start towards the length of its background line.

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/rendering/Gradient.h"

namespace peck {

class LineRenderer;

/// Two lines of two points each: the background, whose second point's x is the full length, and the fill,
/// which runs from the origin to a length proportional to the value. The fill turns `fullColor` exactly
/// when the value reaches `maxIn`.
class UI_FillBar : public Component {
 public:
  Ref<LineRenderer> barBg;   ///< background line; its second point's x is the full length
  Ref<LineRenderer> barFg;   ///< the fill line
  float displayValue = 0;    ///< not read
  float maxIn = 0;           ///< the value that fills the bar (the match target)
  float max = 0;             ///< run time: the full length, read from the background on each reset
  Gradient normalColor;      ///< fill colour below full
  Gradient fullColor;        ///< fill colour when full
  std::vector<Vector3> location;  ///< the fill's two points

  UI_FillBar();

  /// Empties the bar and re-reads its full length.
  void Reset();
  /// Fills the bar to `value`, clamped to [0, maxIn].
  void SetValue(float value);

  void OnActivate() override;

 private:
  void ApplyFill(const Gradient& colour);
};

}  // namespace peck
