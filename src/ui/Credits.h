#pragma once
// The credits panel with its wobbling studio logo.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

/// Pops in when switched on; each frame tilts the logo around a small circle on real time.
class Credits : public Component {
 public:
  Ref<SceneObject> studioLogo;  ///< the wobbling logo
  float logoTilt = 10;          ///< degrees of the wobble
  float logoSpeed = 1;          ///< radians per second of the wobble
  ValueCurve fade;              ///< pop curve

  void OnActivate() override;
  void OnFrame() override;
};

}  // namespace peck
