/*
 * Registers the mesh component so scene data can set its `mesh`.
 */
#include "platform/rendering/MeshFilter.h"

#include "platform/Registry.h"

namespace peck {

PECK_COMPONENT(MeshFilter) { type.Field("mesh", &MeshFilter::mesh); }

}  // namespace peck
