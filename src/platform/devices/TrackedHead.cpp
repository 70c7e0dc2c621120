#include "platform/devices/TrackedHead.h"

#include "platform/Registry.h"
#include "platform/Transform.h"
#include "platform/devices/Devices.h"

namespace peck {

void TrackedHead::OnActivate() {
  Devices& devices = Devices::Current();
  devices.AddTrackedHead(this);
  registered_ = true;
  // Take the current pose at once, so a camera switched on mid-frame does not show a stale pose; before
  // the first sample there is no pose yet and the authored one stays.
  if (devices.SampleCount() == 0) return;
  const HeadSample& head = devices.Readings().head;
  if (devices.positionalTracking)
    transform().SetLocalPositionAndRotation(head.position, head.rotation);
  else
    transform().SetLocalRotation(head.rotation);
}

void TrackedHead::OnDeactivate() {
  if (!registered_) return;
  registered_ = false;
  if (World* world = World::CurrentOrNull())
    if (Devices* devices = world->FindService<Devices>()) devices->RemoveTrackedHead(this);
}

PECK_COMPONENT(TrackedHead) {}

}  // namespace peck
