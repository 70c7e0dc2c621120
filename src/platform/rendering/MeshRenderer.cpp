/*
 * Registers this renderer with the `Renderer` base and no fields of its own.
 */
#include "platform/rendering/MeshRenderer.h"

#include "platform/Registry.h"

namespace peck {

PECK_COMPONENT(MeshRenderer) { type.Base<Renderer>(); }

}  // namespace peck
