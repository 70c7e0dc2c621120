/*
 * Passes the button's first hit on to the match screen, which it reaches through the match
 * manager.
 */
#include "ui/UI_StartMatch.h"

#include "match/MatchManager.h"
#include "match/MatchUI.h"
#include "platform/Registry.h"

namespace peck {

void UI_StartMatch::CallHit() {
  if (isHit) return;
  // Set before the lookup, so a hit that finds no screen still counts as the first.
  isHit = true;
  MatchManager* match = MatchManager::Instance();
  if (MatchUI* screen = match ? match->matchUi.Get() : nullptr) screen->UpdateUI(MatchUI::UIStates::Start);
}

PECK_COMPONENT(UI_StartMatch) {
  type.Field("isHit", &UI_StartMatch::isHit).Operation("CallHit", &UI_StartMatch::CallHit);
}

}  // namespace peck
