#pragma once
// The pigeon body's animations: walk and hit triggers, the fly flag, and the cursor's first-peck hint.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class Animator;
class PlayAnimation;

/// Drives the two animation controllers of the pigeon body and beak with the triggers "hit" and "walk"
/// and the body's bool "fly", and shows or hides both.
class PlayerAnimations : public Component {
 public:
  bool startsWithBody = true;   ///< false: body and beak are hidden on activation
  Ref<Animator> body;           ///< the body's animation controller
  Ref<Animator> beak;           ///< the beak's animation controller
  Ref<PlayAnimation> cursor;    ///< played on each walk

  /// Shows or hides the body and beak objects.
  void SetActive(bool active);
  /// Trigger "hit" on body and beak.
  void CallHit();
  /// Trigger "walk" on body and beak, then plays the cursor.
  void CallWalk();
  /// Sets the body's bool "fly".
  void SetFly(bool set);

  void OnActivate() override;
};

}  // namespace peck
