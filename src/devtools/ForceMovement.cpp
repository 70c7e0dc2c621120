/*
 * Moves the object on the frame the key goes down; the world-space step ignores the object's own
 * rotation.
 */
#include "devtools/ForceMovement.h"

#include "platform/Registry.h"
#include "platform/Transform.h"
#include "platform/devices/InputDevices.h"

namespace peck {

void ForceMovement::OnFrame() {
  if (InputDevices::GetKeyDown("b")) transform().Translate(Vector3::One(), Space::World);
}

PECK_COMPONENT(ForceMovement) {}

}  // namespace peck
