#pragma once
// The world's rendering state that changes over time: global shader values, running cameras, trails and
// particle effects. A viewer reads the renderers and this state; headless nothing is drawn.

#include "platform/World.h"
#include "platform/ComponentList.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/ParticleEffect.h"
#include "platform/rendering/ShaderProperties.h"
#include "platform/rendering/TrailRenderer.h"

namespace peck {

/// Made on first use (a camera, trail or effect starting to run, or a global shader value).
class RenderingService : public WorldService {
 public:
  explicit RenderingService(World&) {}
  /// Ages trails and advances particle effects by the scaled frame time.
  void OnFrame(float deltaTime) override;

  ShaderProperties globals;
  ComponentList<Camera> cameras;
  ComponentList<TrailRenderer> trails;
  ComponentList<ParticleEffect> particleEffects;
};

}  // namespace peck
