/*
 * Builds a pad's look from its level record in one pass on creation, then answers hits. OnCreate
 * first switches off the parts that need a reason to show, then follows one path: open without a
 * score, open with a fresh best, open with a seen best, or locked. CallHit looks the record up
 * again through man, so it depends on OnCreate having fetched it.
 */
#include "ui/UI_LevelSelector.h"

#include <string>

#include "common/BillboardOnce.h"
#include "flow/LevelSelectionManager.h"
#include "flow/LoadingManager.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "ui/CurvePop.h"
#include "ui/UI_MeshNumbers.h"

namespace peck {

namespace {
using Level = LevelSelectionManager::Level;

void SetShown(const Ref<MeshRenderer>& r, bool on) {
  if (MeshRenderer* renderer = r.Get()) renderer->SetEnabled(on);
}

void SetInt(MeshRenderer* r, const char* property, int value) {
  if (!r) return;
  for (Material* m : r->materials())
    if (m) m->SetInt(property, value);
}

// The pad's level record, or nullptr after reporting an index the list does not have.
Level* LevelOf(LevelSelectionManager* man, int index, const SceneObject& pad) {
  // A missing level selection is passed over silently; only a bad index is logged.
  if (!man) return nullptr;
  if (index >= 0 && index < static_cast<int>(man->levels.size())) return &man->levels[static_cast<std::size_t>(index)];
  Debug::LogError("LEVEL PAD: " + pad.Name() + " names level " + std::to_string(index) + " of " +
                  std::to_string(man->levels.size()));
  return nullptr;
}
}  // namespace

void UI_LevelSelector::Shrink() const {
  if (BillboardOnce* holder = highScore.Get()) {
    Transform& t = holder->transform();
    // The division works on the current scale, so calls add up: with a divider of 2, scale 1
    // becomes 0.5 and a second call would make it 0.25. Each path of OnCreate calls this at most
    // once. The divider must not be zero.
    t.SetLocalScale(t.LocalScale() / scaleDivider);
  }
}

void UI_LevelSelector::OnCreate() {
  man = LevelSelectionManager::Instance();
  // Switched off before the record lookup, so a pad without a record hides them as well.
  SetShown(selectionDots, false);
  SetShown(hsText, false);
  LevelSelectionManager* selection = man.Get();
  Level* l = LevelOf(selection, level, sceneObject());
  if (!l) return;
  SetInt(rend.Get(), "_unlocked", l->unlocked ? 1 : 0);
  SetInt(flag.Get(), "_locked", l->unlocked ? 0 : 1);
  UI_MeshNumbers* counter = numbers.Get();

  if (l->unlocked) {
    SetShown(lockSymbol, false);
    // Zero or less counts as no score yet: the digits show 0 and the star goes off.
    if (l->score <= 0) {
      if (counter) counter->SetValue(0, true);
      SetShown(highStar, false);
      return;
    }
    if (counter) {
      counter->SetMaterial(numbersMat);
      counter->SetValue(static_cast<float>(l->score), true);
    }
    // A fresh best returns before Shrink and so keeps the holder at full size, which sets it apart
    // from a seen one.
    if (l->latest) {
      SetShown(hsText, true);
      SetInt(highStar.Get(), "_highlight", 1);
      l->SetRead();
      return;
    }
    Shrink();
    return;
  }

  const int target = l->lockTarget;
  // A target outside the list, such as -1, counts as closed, so the pad shows its lock without a
  // score to reach.
  const bool targetOpen = target >= 0 && target < static_cast<int>(selection->levels.size()) &&
                          selection->levels[static_cast<std::size_t>(target)].unlocked;
  if (targetOpen) {
    Shrink();
    if (BillboardOnce* holder = highScore.Get()) {
      // The holder moves first, so that Billboard runs at its final position.
      if (SceneObject* at = targetScorePosition.Get()) holder->transform().SetPosition(at->transform().Position());
      holder->Billboard();
    }
    if (counter) {
      counter->SetMaterial(lockedNumbersMat);
      counter->SetValue(static_cast<float>(l->lockTargetScore), true);
    }
    SetShown(selectionDots, true);
  } else if (counter) {
    counter->sceneObject().SetActive(false);
  }
  SetShown(lockSymbol, true);
  SetShown(highStar, false);
  if (Collider* c = coll.Get()) c->SetEnabled(false);
}

void UI_LevelSelector::CallHit() {
  const Level* l = LevelOf(man.Get(), level, sceneObject());
  // The lock is tested here too, because CallHit is a registered operation and does not depend on
  // the collider alone.
  if (!l || !l->unlocked || hit) return;
  CurvePop(&sceneObject(), bumpCurve, true, false);
  if (LoadingManager* loader = LoadingManager::Instance()) loader->LoadNext(l->scene);
  hit = true;
}

PECK_COMPONENT(UI_LevelSelector) {
  type.Field("level", &UI_LevelSelector::level)
      .Field("rend", &UI_LevelSelector::rend)
      .Field("coll", &UI_LevelSelector::coll)
      .Field("numbers", &UI_LevelSelector::numbers)
      .Field("highScore", &UI_LevelSelector::highScore)
      .Field("highStar", &UI_LevelSelector::highStar)
      .Field("hsText", &UI_LevelSelector::hsText)
      .Field("selectionDots", &UI_LevelSelector::selectionDots)
      .Field("targetScorePosition", &UI_LevelSelector::targetScorePosition)
      .Field("lockSymbol", &UI_LevelSelector::lockSymbol)
      .Field("flag", &UI_LevelSelector::flag)
      .Field("lockedNumbersMat", &UI_LevelSelector::lockedNumbersMat)
      .Field("numbersMat", &UI_LevelSelector::numbersMat)
      .Field("scaleDivider", &UI_LevelSelector::scaleDivider)
      .Field("bumpCurve", &UI_LevelSelector::bumpCurve)
      .Field("hit", &UI_LevelSelector::hit)
      .Field("man", &UI_LevelSelector::man)
      .Operation("CallHit", &UI_LevelSelector::CallHit);
}

}  // namespace peck
