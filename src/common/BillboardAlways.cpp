/*
 * Turns the object to the main camera anew each frame; without a camera the rotation stays as it
 * was.
 */
#include "common/BillboardAlways.h"

#include "platform/Registry.h"
#include "platform/Transform.h"
#include "platform/rendering/Camera.h"

namespace peck {

void BillboardAlways::OnFrame() {
  Camera* cam = Camera::Main();
  if (!cam) return;
  transform().SetRotation(Quaternion::Identity());
  transform().LookAt(cam->transform().Position());
}

PECK_COMPONENT(BillboardAlways) {}

}  // namespace peck
