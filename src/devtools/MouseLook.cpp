/*
 * Registers MouseLook with an empty body, as it has no fields.
 */
#include "devtools/MouseLook.h"

#include "platform/Registry.h"

namespace peck {

PECK_COMPONENT(MouseLook) {}

}  // namespace peck
