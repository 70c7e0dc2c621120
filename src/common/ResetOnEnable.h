#pragma once
// Puts an object back to a clean placement each time it is switched on.

#include "platform/Component.h"

namespace peck {

/// On every activation, in this order and as flagged: world position zero; local position zero; world
/// rotation none; local rotation none; local scale one; detached from its parent to the scene root.
class ResetOnEnable : public Component {
 public:
  bool position = false;       ///< world position zero
  bool localPosition = false;  ///< local position zero
  bool rotation = false;       ///< world rotation none
  bool localRotation = false;  ///< local rotation none
  bool scale = false;          ///< local scale one
  bool parent = false;         ///< detach to the scene root (world placement kept)

  void OnActivate() override;
};

}  // namespace peck
