#pragma once
// Bobs an object back and forth along a direction.

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

/// Each frame, with t the real time since start: local position = lp + direction̂ × lerp(amplitude / 2,
/// -amplitude / 2, (sin(t × speed) + 1) / 2), so the object swings amplitude / 2 either side of where it
/// was created, starting at the centre.
class SineMotion : public Component {
 public:
  bool onDebug = false;  ///< preview while editing; not read at run time
  Vector3 direction{};   ///< axis of the swing (normalised here), in the parent's axes
  float speed = 0;       ///< radians per second
  float amplitude = 0;   ///< metres, full swing
  Vector3 lp{};          ///< local position on creation, the centre of the swing

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace peck
