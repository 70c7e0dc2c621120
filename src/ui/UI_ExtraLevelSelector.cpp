/*
 * Gates a bonus scene behind a score. The first frame reads the level's record once and leaves the
 * pad hidden, shown but closed, or open. The hit handler does not test the score again; it relies
 * on the collider being off while the pad is closed.
 */
#include "ui/UI_ExtraLevelSelector.h"

#include "flow/LevelSelectionManager.h"
#include "flow/LoadingManager.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Renderer.h"
#include "ui/CurvePop.h"

namespace peck {

void UI_ExtraLevelSelector::OnFirstFrame() {
  LevelSelectionManager* selection = LevelSelectionManager::Instance();
  // An index such as -1, or one equal to the list's size, gives no record, and the pad then hides
  // like a locked one.
  const bool known = selection && level >= 0 && level < static_cast<int>(selection->levels.size());
  const LevelSelectionManager::Level* l = known ? &selection->levels[static_cast<std::size_t>(level)] : nullptr;
  if (!l || !l->unlocked) {
    sceneObject().SetActive(false);
    return;
  }
  // The target itself counts: with a target of 50, a score of 50 opens the pad and 49 does not.
  const bool reached = l->score >= targetScore;
  if (Renderer* r = rend.Get())
    if (Material* m = r->material()) m->SetInt("_unlocked", reached ? 1 : 0);
  if (Collider* c = coll.Get()) c->SetEnabled(reached);
}

void UI_ExtraLevelSelector::CallHit() {
  CurvePop(&sceneObject(), bump, true, false);
  if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadNext(extraScene);
  if (Collider* c = coll.Get()) c->SetEnabled(false);
}

PECK_COMPONENT(UI_ExtraLevelSelector) {
  RegisterGameScenes();
  type.Field("level", &UI_ExtraLevelSelector::level)
      .Field("targetScore", &UI_ExtraLevelSelector::targetScore)
      .Field("extraScene", &UI_ExtraLevelSelector::extraScene)
      .Field("rend", &UI_ExtraLevelSelector::rend)
      .Field("coll", &UI_ExtraLevelSelector::coll)
      .Field("bump", &UI_ExtraLevelSelector::bump)
      .Operation("CallHit", &UI_ExtraLevelSelector::CallHit);
}

}  // namespace peck
