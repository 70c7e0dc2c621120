#pragma once
// A motion trail drawn while editing.

#include "platform/Component.h"
#include "platform/Math.h"

namespace peck {

/// While `isActive`, remembers the object's position each frame as the start of the next trail segment,
/// which an editor draws in `color` for `time` seconds. Nothing is drawn at run time.
class DebugDrawPattern : public Component {
 public:
  bool isActive = false;         ///< trail on
  float time = 10;               ///< seconds each segment lasts
  Color color = Color::White();  ///< trail colour
  Vector3 pos{};                 ///< position of the previous draw

  void OnFrame() override;
};

}  // namespace peck
