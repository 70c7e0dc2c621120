#pragma once
// Keeps an object aimed at another, with a fixed extra turn.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

/// Each frame turns its forward axis toward the target, with `forward` as the up hint, then turns further
/// by `correct` about its own axes.
class LookAtConstraint : public Component {
 public:
  Ref<SceneObject> target;  ///< looked at; nothing happens while it is missing
  Vector3 forward{};        ///< world up hint of the look
  Vector3 correct{};        ///< Euler degrees, extra turn about its own axes

  void OnFrame() override;
};

}  // namespace peck
