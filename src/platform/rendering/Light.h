#pragma once
// Lights, for a viewer: the game's own shaders read global shader values instead.

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

enum class LightType { Directional, Point, Spot };

/// A light on its object's transform (directional and spot lights shine along the forward axis).
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;      ///< metres (point and spot)
  float spotAngle = 30;  ///< degrees (spot)
};

}  // namespace peck
