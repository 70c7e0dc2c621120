/*
 * Pushes one texture into a list of materials, skipping null entries. After a change to tex or
 * mats, SetMap must run again to take effect.
 */
#include "environment/Lightmapper.h"

#include "platform/Registry.h"
#include "platform/assets/Assets.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Texture.h"

namespace peck {

void Lightmapper::OnCreate() { SetMap(); }

void Lightmapper::SetMap() {
  for (Material* m : mats)
    if (m) m->SetTexture("_lightmap", tex);
}

PECK_COMPONENT(Lightmapper) {
  type.Field("mats", &Lightmapper::mats).Field("tex", &Lightmapper::tex).Operation("SetMap", &Lightmapper::SetMap);
}

}  // namespace peck
