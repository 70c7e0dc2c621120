/*
 * Publishes the light as global shader values, then switches the sky objects held by the player's
 * display. The globals come first and need no player, so without a hub or display only the sky
 * part is skipped. Fields and transform are read at the moment of the call, so a later change to
 * either needs another Set().
 */
#include "environment/SetLight.h"

#include "platform/Registry.h"
#include "platform/assets/Assets.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Shader.h"
#include "platform/rendering/Texture.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"

namespace peck {

void SetLight::OnCreate() { Set(); }

void SetLight::Set() {
  const Vector3 d = transform().Forward();
  Shader::SetGlobalTexture("_lightmap", tex);
  // The w of 0 marks a direction, which has no position.
  Shader::SetGlobalVector("_mainlightdirection", Vector4(d.x, d.y, d.z, 0));
  Shader::SetGlobalColor("_mainlightcolor", col);
  Shader::SetGlobalColor("_fogcolor", fog);
  Shader::SetGlobalColor("_floorcolor", floor);

  const PlayerManager* hub = PlayerManager::Instance();
  PlayerUI* ui = hub ? hub->ui.Get() : nullptr;
  if (!ui) return;
  if (MeshRenderer* stars = ui->skyStars.Get()) stars->SetEnabled(night);
  if (MeshRenderer* flare = ui->flare.Get()) flare->SetEnabled(!night);
  if (MeshRenderer* sky = ui->skybox.Get())
    if (Material* m = sky->material()) m->SetInt("_nightsky", night ? 1 : 0);
}

PECK_COMPONENT(SetLight) {
  type.Field("col", &SetLight::col)
      .Field("tex", &SetLight::tex)
      .Field("fog", &SetLight::fog)
      .Field("night", &SetLight::night)
      .Field("floor", &SetLight::floor)
      .Operation("Set", &SetLight::Set);
}

}  // namespace peck
