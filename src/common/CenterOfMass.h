#pragma once
// Puts a body's centre of mass where scene data says.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace peck {

class Rigidbody;

/// Sets the body's centre of mass on creation and again on SetCenterOfMass() (a thrown bomb calls it on
/// its first throw, after the body was set up for carrying).
class CenterOfMass : public Component {
 public:
  Ref<Rigidbody> rigid;   ///< the body; nothing happens while it is missing
  Vector3 massCenter{};   ///< metres, in the body's local axes

  /// Sets the centre of mass now.
  void SetCenterOfMass();

  void OnCreate() override;
};

}  // namespace peck
