/*
 * Samples the world position into pos every frame while active; switched off, pos keeps the last
 * sample.
 */
#include "devtools/DebugDrawPattern.h"

#include "platform/Registry.h"
#include "platform/Transform.h"

namespace peck {

void DebugDrawPattern::OnFrame() {
  if (isActive) pos = transform().Position();
}

PECK_COMPONENT(DebugDrawPattern) {
  type.Field("isActive", &DebugDrawPattern::isActive)
      .Field("time", &DebugDrawPattern::time)
      .Field("color", &DebugDrawPattern::color)
      .Field("pos", &DebugDrawPattern::pos);
}

}  // namespace peck
