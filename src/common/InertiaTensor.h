#pragma once
// Gives a body the inertia tensor scene data says.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class Rigidbody;

/// Sets the body's diagonal inertia tensor on creation and again on SetTensor().
class InertiaTensor : public Component {
 public:
  Ref<Rigidbody> rigid;  ///< the body; nothing happens while it is missing
  Vector3 tensor{};      ///< kg·m², diagonal in the body's principal axes

  /// Sets the inertia tensor now.
  void SetTensor();

  void OnCreate() override;
};

}  // namespace peck
