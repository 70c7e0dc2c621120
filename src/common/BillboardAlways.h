#pragma once
// Keeps an object facing the main camera.

#include "platform/Component.h"

namespace peck {

/// Each frame: resets its rotation, then turns its forward axis toward the main camera's position.
class BillboardAlways : public Component {
 public:
  void OnFrame() override;
};

}  // namespace peck
