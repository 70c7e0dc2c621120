/*
 * Records the local position once, then places the object around it every frame from the real
 * clock.
 */
#include "common/SineMotion.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace peck {

void SineMotion::OnCreate() { lp = transform().LocalPosition(); }

void SineMotion::OnFrame() {
  const float t = static_cast<float>(Time::RealTimeSinceStart());
  const float k = (std::sin(t * speed) + 1.0f) / 2.0f;
  // With amplitude 2, a sine of 0 gives k 0.5 and offset 0, while a sine of 1 gives k 1 and offset
  // -1.
  const float offset = Mathf::Lerp(amplitude / 2.0f, -amplitude / 2.0f, k);
  transform().SetLocalPosition(lp + direction.Normalized() * offset);
}

PECK_COMPONENT(SineMotion) {
  type.Field("onDebug", &SineMotion::onDebug)
      .Field("direction", &SineMotion::direction)
      .Field("speed", &SineMotion::speed)
      .Field("amplitude", &SineMotion::amplitude)
      .Field("lp", &SineMotion::lp);
}

}  // namespace peck
