/*
 * Steps the listed animators before the clip players, giving both the same frame time.
 */
#include "platform/animation/AnimationService.h"

namespace peck {

void AnimationService::OnFrame(float deltaTime) {
  animators.ForEach([deltaTime](Animator& a) { a.Advance(deltaTime); });
  clipPlayers.ForEach([deltaTime](ClipPlayer& p) { p.Advance(deltaTime); });
}

}  // namespace peck
