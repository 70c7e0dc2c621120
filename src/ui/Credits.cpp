/*
 * Pops the panel in on activation, then computes the logo's tilt afresh from the clock each frame,
 * so no angle builds up.
 */
#include "ui/Credits.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "ui/CurvePop.h"

namespace peck {

void Credits::OnActivate() { CurvePop(&sceneObject(), fade, true); }

void Credits::OnFrame() {
  SceneObject* logo = studioLogo.Get();
  if (!logo) return;
  const float t = static_cast<float>(Time::RealTimeSinceStart());
  // With the defaults the tilt is (0, 10) degrees at t = 0 and (10, 0) about 1.57 seconds later.
  logo->transform().SetLocalEulerAngles(
      {std::sin(t * logoSpeed) * logoTilt, std::cos(t * logoSpeed) * logoTilt, 0});
}

PECK_COMPONENT(Credits) {
  type.Field("studioLogo", &Credits::studioLogo)
      .Field("logoTilt", &Credits::logoTilt)
      .Field("logoSpeed", &Credits::logoSpeed)
      .Field("fade", &Credits::fade);
}

}  // namespace peck
