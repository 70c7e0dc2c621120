/*
 * Edits the points of a line and registers its fields on top of those of Renderer. An outside
 * index reads quietly as the origin, while writing to one logs an error and changes nothing.
 * SetPosition doesn't grow the list, so the count must be set before points are filled in one by
 * one.
 */
#include "platform/rendering/LineRenderer.h"

#include <algorithm>
#include <string>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

// A negative count becomes 0; cast unclamped, -1 would turn into a huge size.
void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(count, 0))); }

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3::Zero();
  return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) {
    Debug::LogError("LineRenderer on " + sceneObject().Name() + ": point " + std::to_string(index) + " is outside 0-" +
                    std::to_string(positionCount() - 1));
    return;
  }
  positions[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions.assign(points.begin(), points.end()); }

PECK_COMPONENT(LineRenderer) {
  type.Base<Renderer>()
      .Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("colorGradient", &LineRenderer::colorGradient);
}

}  // namespace peck
