/*
 * Turns positional head tracking on; with `setup` false the headset's setting stays as it is.
 */
#include "flow/XRSetup.h"

#include "platform/Registry.h"
#include "platform/devices/Headset.h"

namespace peck {

void XRSetup::OnFirstFrame() {
  if (setup) Headset::SetPositionalTracking(true);
}

PECK_COMPONENT(XRSetup) { type.Field("setup", &XRSetup::setup); }

}  // namespace peck
