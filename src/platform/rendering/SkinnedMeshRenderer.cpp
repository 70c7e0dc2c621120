/*
 * Registers the `Renderer` base plus the mesh this renderer holds itself.
 */
#include "platform/rendering/SkinnedMeshRenderer.h"

#include "platform/Registry.h"

namespace peck {

PECK_COMPONENT(SkinnedMeshRenderer) { type.Base<Renderer>().Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh); }

}  // namespace peck
