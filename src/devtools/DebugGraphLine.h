#pragma once
// A scrolling graph of one value, drawn as a line.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class LineRenderer;

/// Keeps the last `pointsLenght` values of `drawValue` (set by scene data or an animation) and draws them
/// as a line: point i at (horizontalSpacing × i, value i, the object's local z), the newest at the right.
/// The samples and the line's points are made once on creation and reused every frame.
class DebugGraphLine : public Component {
 public:
  float drawValue = 0;          ///< the value plotted
  std::vector<float> points;    ///< the samples, oldest first
  int pointsLenght = 0;         ///< number of samples
  float horizontalSpacing = 0;  ///< distance between samples along the line
  Ref<LineRenderer> rend;       ///< the line

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace peck
