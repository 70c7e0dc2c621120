/*
 * Detaches the renderer on this object from its shared material, once, on creation. A renderer
 * without a material is still switched on; an object without a renderer only logs a warning.
 */
#include "environment/ShaderCopy.h"

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Renderer.h"

namespace peck {

void ShaderCopy::OnCreate() {
  Renderer* r = GetComponent<Renderer>();
  thisRenderer = r;
  if (!r) {
    Debug::LogWarning("ShaderCopy: " + sceneObject().Name() + " has no renderer to copy the material of");
    return;
  }
  r->SetEnabled(true);
  if (const Material* current = r->sharedMaterial()) r->SetSharedMaterial(Material::Instantiate(*current));
}

PECK_COMPONENT(ShaderCopy) { type.Field("thisRenderer", &ShaderCopy::thisRenderer); }

}  // namespace peck
