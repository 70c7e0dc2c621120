#pragma once
// Sounds for animation clips: footsteps, scratching and yawning, played from a sound set.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class SoundManager;

/// On an animated object; its clips' events call these operations by name.
class AnimationEvents : public Component {
 public:
  Ref<SoundManager> output;  ///< the sound set
  int footstepId = 0;        ///< sound number of a footstep
  int scritchId = 0;         ///< sound number of a scratch
  int yawningId = 0;         ///< sound number of a yawn

  void FootStep();
  void Scritch();
  void Yawn();

 private:
  void PlaySound(int id) const;
};

}  // namespace peck
