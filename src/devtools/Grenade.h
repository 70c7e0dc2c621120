#pragma once
// A test projectile that flies under gravity until it falls below the ground plane.

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

/// Each frame moves by its velocity and lets gravity act on it; destroys its object once below height 0.
class Grenade : public Component {
 public:
  float m_Gravity = -9.81f;                 ///< m/s², vertical
  Vector3 m_CurrentVelocity{1, 0, 0};       ///< m/s

  void OnFrame() override;
};

}  // namespace peck
