#pragma once
// A line through a list of points, with widths and colours along it.

#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Gradient.h"
#include "platform/rendering/Renderer.h"

namespace peck {

/// Draws a polyline. Points are world positions when `useWorldSpace` is set, else local to the object.
class LineRenderer : public Renderer {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  bool loop = false;  ///< join the last point to the first
  float startWidth = 1;
  float endWidth = 1;
  float widthMultiplier = 1;
  Gradient colorGradient;  ///< colour along the line, 0 at the first point

  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Sets the number of points; new points are at the origin.
  void SetPositionCount(int count);
  /// A point by index; out-of-range indexes read the origin and are ignored when written.
  Vector3 GetPosition(int index) const;
  void SetPosition(int index, Vector3 position);
  /// Replaces every point (reuses the storage when the count stays).
  void SetPositions(const std::vector<Vector3>& points);
  /// Width at `t` along the line (0-1), multiplier included.
  float WidthAt(float t) const { return (startWidth + (endWidth - startWidth) * Mathf::Clamp01(t)) * widthMultiplier; }
};

}  // namespace peck
