/*
 * Draws one material on activation and shares it among the listed renderers, so a reused cloud can
 * change its look.
 */
#include "environment/CloudMaterial.h"

#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/assets/Assets.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"

namespace peck {

void CloudMaterial::OnActivate() {
  if (mat.empty()) return;
  // Drawn once before the loop, so the parts of one cloud match.
  Material* pick = mat[static_cast<std::size_t>(Random::Range(0, static_cast<int>(mat.size())))];
  for (const Ref<MeshRenderer>& r : rends)
    if (MeshRenderer* renderer = r.Get()) renderer->SetSharedMaterial(pick);
}

PECK_COMPONENT(CloudMaterial) { type.Field("rends", &CloudMaterial::rends).Field("mat", &CloudMaterial::mat); }

}  // namespace peck
