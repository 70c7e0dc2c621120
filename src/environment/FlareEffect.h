#pragma once
// Fades the lens flare out while something stands between the camera and the light.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/physics/RaycastHit.h"

namespace peck {

class MeshRenderer;

/// Picks up the scene light's direction ("_mainlightdirection") on the first frame it is set, then each
/// frame sweeps a sphere from the camera toward the light against `mask` (triggers ignored): while the sweep
/// hits, the flare value falls by `flareSpeed` per second, otherwise it rises, within [0, 1]. The value is
/// written as "_control" on the flare's own material.
class FlareEffect : public Component {
 public:
  Ref<MeshRenderer> rend;   ///< the flare
  Ref<SceneObject> cam;     ///< the camera the light is seen from
  LayerMask mask;           ///< what blocks the light
  float castRadius = 0;     ///< metres, radius of the sweep
  float flareSpeed = 1;     ///< change of the flare value per second
  Vector3 lampDir{};        ///< direction the light shines along; zero until picked up
  float v = 0;              ///< the flare value, 0 to 1
  RaycastHit hit;           ///< the last sweep's hit

  void OnFrame() override;
};

}  // namespace peck
