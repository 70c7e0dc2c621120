/*
 * Copies the loader's progress to the bar's material each frame and, near the end, starts one
 * shrink guarded by `scaleOut`.
 */
#include "ui/LoadingBar.h"

#include "common/GenericScripts.h"
#include "flow/LoadingManager.h"
#include "platform/Registry.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Renderer.h"

namespace peck {

namespace {
constexpr float kNearlyLoaded = 0.9f;
}

void LoadingBar::OnActivate() { scaleOut = false; }

void LoadingBar::OnFrame() {
  const LoadingManager* loader = LoadingManager::Instance();
  if (!loader) return;
  Renderer* bar = rend.Get();
  // A missing bar or material skips only the shader values; the shrink still starts.
  Material* material = bar ? bar->material() : nullptr;
  if (material) material->SetFloat("_percent", loader->loadProgress);
  if (loader->loadProgress < kNearlyLoaded) return;
  if (!scaleOut) {
    if (GenericScripts* scaling = GenericScripts::Instance()) scaling->ScaleTo(&sceneObject(), scaleIn, 1, false);
    // Set even when there is no scaler, so the shrink is tried once per activation and not on
    // every later frame.
    scaleOut = true;
  }
  if (material) material->SetFloat("_isBlink", 1);
}

PECK_COMPONENT(LoadingBar) {
  type.Field("scaleIn", &LoadingBar::scaleIn).Field("scaleOut", &LoadingBar::scaleOut).Field("rend", &LoadingBar::rend);
}

}  // namespace peck
