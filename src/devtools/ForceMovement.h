#pragma once
// Nudges an object with a key, for testing motion.

#include "platform/Component.h"

namespace peck {

/// Each press of the B key moves the object by (1, 1, 1) metres in world space.
class ForceMovement : public Component {
 public:
  void OnFrame() override;
};

}  // namespace peck
