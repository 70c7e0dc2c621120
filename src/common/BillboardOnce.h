#pragma once
// Turns an object toward the main camera once, and again on request.

#include "platform/Component.h"

namespace peck {

/// On its first frame, and whenever Billboard() is called (after the object was moved), turns its forward
/// axis toward the main camera with the world's up as up.
class BillboardOnce : public Component {
 public:
  /// Turns toward the main camera now; nothing without a main camera.
  void Billboard();

  void OnFirstFrame() override;
};

}  // namespace peck
