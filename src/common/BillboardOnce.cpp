/*
 * Aims the object at the main camera on its first frame and on request, so later camera movement
 * alone does not turn it.
 */
#include "common/BillboardOnce.h"

#include "platform/Registry.h"
#include "platform/Transform.h"
#include "platform/rendering/Camera.h"

namespace peck {

void BillboardOnce::OnFirstFrame() { Billboard(); }

void BillboardOnce::Billboard() {
  Camera* cam = Camera::Main();
  if (!cam) return;
  transform().LookAt(cam->transform().Position(), Vector3::Up());
}

PECK_COMPONENT(BillboardOnce) { type.Operation("Billboard", &BillboardOnce::Billboard); }

}  // namespace peck
