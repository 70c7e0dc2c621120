/*
 * Passes each activation of the object on to a hook.
 */
#include "common/EnableEvent.h"

#include "platform/Registry.h"

namespace peck {

void EnableEvent::OnActivate() { enable.Invoke(); }

PECK_COMPONENT(EnableEvent) { type.Field("enable", &EnableEvent::enable); }

}  // namespace peck
