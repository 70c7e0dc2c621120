#pragma once
// Switches an effect's object off one clip length after it was switched on.

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Object.h"

namespace peck {

class ClipPlayer;

/// On every activation waits the length of `anim`'s default clip (scaled seconds), invokes `Disable` and
/// switches its own object off. Switching the object off earlier stops the wait. Used by the speed-lines
/// effect, whose closing clip plays while this waits.
class DisableOnStop : public Component {
 public:
  Ref<ClipPlayer> anim;  ///< the effect's clip player; its default clip sets the wait
  Hook Disable;          ///< invoked just before the object switches off

  void OnCreate() override;
  void OnActivate() override;

 private:
  Task WaitAndDisable();
  WaitSeconds clipWait_;
};

}  // namespace peck
