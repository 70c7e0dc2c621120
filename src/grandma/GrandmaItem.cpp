/*
 * Passes each of two calls on to its own hook, and registers the hooks and the calls by name.
 */
#include "grandma/GrandmaItem.h"

#include "platform/Registry.h"

namespace peck {

void GrandmaItem::CallGrab() { Grab.Invoke(); }

void GrandmaItem::CallThrow() { Throw.Invoke(); }

PECK_COMPONENT(GrandmaItem) {
  type.Field("Grab", &GrandmaItem::Grab)
      .Field("Throw", &GrandmaItem::Throw)
      .Operation("CallGrab", &GrandmaItem::CallGrab)
      .Operation("CallThrow", &GrandmaItem::CallThrow);
}

}  // namespace peck
