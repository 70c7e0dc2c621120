/*
 * Treats the samples as a sliding window: each frame drops the oldest, appends drawValue and
 * rewrites the whole line.
 */
#include "devtools/DebugGraphLine.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/rendering/LineRenderer.h"

namespace peck {

void DebugGraphLine::OnCreate() {
  // A negative length counts as zero and leaves the list empty.
  points.assign(static_cast<std::size_t>(std::max(pointsLenght, 0)), 0.0f);
  if (LineRenderer* line = rend.Get()) line->SetPositionCount(static_cast<int>(points.size()));
}

void DebugGraphLine::OnFrame() {
  // An empty list has no second element to copy from and no back() to write.
  if (points.empty()) return;
  // Shifts left by one: {1, 2, 3} with drawValue 9 becomes {2, 3, 3}, then {2, 3, 9}.
  std::copy(points.begin() + 1, points.end(), points.begin());
  points.back() = drawValue;
  LineRenderer* line = rend.Get();
  if (!line) return;
  const float z = transform().LocalPosition().z;
  for (std::size_t i = 0; i < points.size(); ++i)
    line->SetPosition(static_cast<int>(i), {horizontalSpacing * static_cast<float>(i), points[i], z});
}

PECK_COMPONENT(DebugGraphLine) {
  type.Field("drawValue", &DebugGraphLine::drawValue)
      .Field("points", &DebugGraphLine::points)
      .Field("pointsLenght", &DebugGraphLine::pointsLenght)
      .Field("horizontalSpacing", &DebugGraphLine::horizontalSpacing)
      .Field("rend", &DebugGraphLine::rend);
}

}  // namespace peck
