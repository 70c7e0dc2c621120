/*
 * Registers the empty marker type so that scene data can use it.
 */
#include "devtools/DEBUG_EVENT_SHOT.h"

#include "platform/Registry.h"

namespace peck {

PECK_COMPONENT(DEBUG_EVENT_SHOT) {}

}  // namespace peck
