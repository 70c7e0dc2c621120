/*
 * Passes the same frame time to the listed trails first, then to the particle effects.
 */
#include "platform/rendering/RenderingService.h"

namespace peck {

void RenderingService::OnFrame(float deltaTime) {
  trails.ForEach([deltaTime](TrailRenderer& t) { t.Advance(deltaTime); });
  particleEffects.ForEach([deltaTime](ParticleEffect& p) { p.Advance(deltaTime); });
}

}  // namespace peck
