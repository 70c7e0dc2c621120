#pragma once
// The handle by which the grandma tells a thing she throws that it was taken in hand or thrown.

#include "platform/Component.h"
#include "platform/Hook.h"

namespace peck {

/// On every template the grandma throws; scene data wires its hooks to the thing's own reactions.
class GrandmaItem : public Component {
 public:
  Hook Grab;   ///< the grandma took the thing in hand
  Hook Throw;  ///< the grandma threw it

  /// Invokes `Grab`.
  void CallGrab();
  /// Invokes `Throw`.
  void CallThrow();
};

}  // namespace peck
