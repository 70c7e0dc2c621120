#pragma once
// Advances every running animator and clip player once a frame, by the scaled frame time.

#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/ComponentList.h"

namespace peck {

/// The world's animation service; made when the first animator or clip player starts to run.
class AnimationService : public WorldService {
 public:
  explicit AnimationService(World&) {}
  void OnFrame(float deltaTime) override;

  ComponentList<Animator> animators;
  ComponentList<ClipPlayer> clipPlayers;
};

}  // namespace peck
