#pragma once
// The wall guard: the view blacks out while the head is inside a wall.

#include "platform/Component.h"
#include "platform/Object.h"

namespace peck {

class PlayerMode;
class UI_PlayerFader;

/// On a trigger volume around the head. When the head enters a collider on the layer "Walls" the view
/// fades to black and the player is locked; the next trigger exit, of any volume, fades the view back and
/// puts the player in the action game mode, whatever mode was current before the wall. A menu that came up
/// during the black-out (the selection mode set meanwhile) keeps its mode.
class HeadCollision : public Component {
 public:
  bool blackedOut = false;      ///< the view is blacked out by a wall
  Ref<UI_PlayerFader> fade;     ///< the screen fader
  Ref<PlayerMode> playerMode;   ///< the action states

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  bool IsWall(const Collider& other) const;
};

}  // namespace peck
