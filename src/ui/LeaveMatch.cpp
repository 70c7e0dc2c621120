#include "ui/LeaveMatch.h"

#include "match/MatchManager.h"
#include "match/MatchUI.h"
#include "platform/Object.h"
#include "platform/SceneObject.h"
#include "ui/CurvePop.h"

namespace peck {

namespace {
MatchUI* Screen() {
  MatchManager* match = MatchManager::Instance();
  return match ? match->matchUi.Get() : nullptr;
}
}  // namespace

Task LeaveMatch(Component& button, bool shrinkSelf, std::function<void()> load) {
  SceneObject& self = button.sceneObject();
  if (shrinkSelf) {
    if (MatchUI* screen = Screen())
      CurvePop(&self, screen->fade, false, false);
    else
      self.transform().SetLocalScale({0, 0, 0});  // no screen and so no curve: gone at once
  }
  if (MatchUI* screen = Screen()) screen->UpdateUI(MatchUI::UIStates::Exit);
  while (self.transform().LocalScale().x > 0) co_await NextFrame{};
  // The screen goes before the load starts, so that none of it reaches the next scene.
  if (MatchUI* screen = Screen()) SceneObject::Destroy(&screen->sceneObject());
  load();
}

}  // namespace peck
