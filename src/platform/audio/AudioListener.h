#pragma once
// Where the game's sound is heard: on the head camera.

#include "platform/Component.h"

namespace peck {

/// Marks its object as the ears of the scene. The first running listener counts.
class AudioListener : public Component {
 public:
  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace peck
