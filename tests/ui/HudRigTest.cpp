// The display as the player rig places it: its pieces resolve from the scene data, the digits are real
// shapes, and the player's power-ups, hints and the match count-in drive the rig's own pieces.
#include <gtest/gtest.h>

#include <set>

#include "common/GenericScripts.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/MeshRenderer.h"
#include "player/OrientationManager.h"
#include "player/locomotion/LocomotionLevel.h"
#include "ui/PlayerUI.h"
#include "ui/UI_FillBar.h"
#include "ui/UI_FlashScreen.h"
#include "ui/UI_MeshNumbers.h"
#include "ui/UI_Scaler.h"

namespace peck {
namespace {

using namespace peck::testing;

// Checks the rig's display as the fixture's scene data builds it, reaching it through the player
// hub's `ui`. One test reads the wiring and digit meshes at rest and then sets a score. The other
// two change state through the player mode or the count-in, check what changes inside the call,
// and step frames before checking what pops in or out over time.
TEST_F(LocomotionLevel, TheRigsDisplayResolvesItsPiecesAndItsDigitsAreShapes) {
  PlayerUI* ui = hub->ui.Get();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->cam.Get(), &Head().sceneObject());
  ASSERT_NE(ui->uiRotator.Get(), nullptr);
  EXPECT_EQ(ui->uiRotator->transform().Parent(), &rig->transform()) << "menus turn with the rig, not the head";
  for (UI_MeshNumbers* counter : {ui->timer.Get(), ui->points.Get()}) {
    ASSERT_NE(counter, nullptr);
    SCOPED_TRACE(counter->sceneObject().Name());
    ASSERT_EQ(counter->numbers.size(), 11u);
    // A set drops repeated pointers, so 11 entries here mean that no two of the 11 slots share a
    // mesh.
    std::set<const Mesh*> distinct(counter->numbers.begin(), counter->numbers.end());
    EXPECT_EQ(distinct.size(), 11u);
    for (const Mesh* m : counter->numbers) {
      ASSERT_NE(m, nullptr);
      EXPECT_GT(m->TriangleCount(), 0);
      EXPECT_EQ(m->TriangleCount() % 12, 0) << "boxes of 12 triangles";
    }
    // One box per lit segment: 7 * 12 = 84 triangles for the 8 and 2 * 12 = 24 for the 1. This
    // ties slot 8 and slot 1 to the digits they must show.
    EXPECT_EQ(counter->numbers[8]->TriangleCount(), 7 * 12) << "an 8 lights all seven segments";
    EXPECT_EQ(counter->numbers[1]->TriangleCount(), 2 * 12);
    ASSERT_GE(counter->positions.size(), 3u);
    for (const Ref<MeshFilter>& p : counter->positions) ASSERT_NE(p.Get(), nullptr);
    ASSERT_NE(counter->mat, nullptr);
    EXPECT_TRUE(counter->mat->IsInstance()) << "each counter colours its own copy";
  }
  // IsInstance would also hold if both counters shared one instance, so the two pointers are
  // compared as well.
  EXPECT_NE(ui->timer->mat, ui->points->mat);
  EXPECT_EQ(ui->points->tresholds.size(), 3u) << "entries 1 and 2 are the match's target and best score";
  ASSERT_NE(ui->bar.Get(), nullptr);
  ASSERT_NE(ui->flash.Get(), nullptr);
  EXPECT_FALSE(ui->flash->flash->Enabled());
  for (const Ref<SceneObject>& sign : {ui->ready, ui->go, ui->stop, ui->record, ui->level, ui->inGame}) {
    ASSERT_NE(sign.Get(), nullptr);
    EXPECT_FALSE(sign->ActiveSelf()) << sign->Name() << " is hidden until a match";
  }
  ASSERT_NE(ui->kick, nullptr);
  ASSERT_NE(ui->kickArrow, nullptr);
  // The power-up test recognises the waiting hammer by `kickArrow`, which would prove nothing if
  // both fields named the same mesh.
  EXPECT_NE(ui->kick, ui->kickArrow);

  // Digits run from the lowest place upwards, starting at index 1: 305 puts 5 at index 1, 0 at 2
  // and 3 at 3. Index 0 is not checked.
  ui->points->SetValue(305, true);
  EXPECT_EQ(ui->points->positions[1]->mesh, ui->points->numbers[5]);
  EXPECT_EQ(ui->points->positions[2]->mesh, ui->points->numbers[0]);
  EXPECT_EQ(ui->points->positions[3]->mesh, ui->points->numbers[3]);
}

TEST_F(LocomotionLevel, PowerUpsAndTheHammerHintDriveTheRigsLogos) {
  PlayerUI* ui = hub->ui.Get();
  ASSERT_NE(ui, nullptr);
  mode->UpdateState(PlayerMode::PlayerState::Hammer, true);
  EXPECT_TRUE(ui->kickLogo->active);
  EXPECT_FALSE(ui->punchLogo->active);
  Frames(2);  // the head's pitch is read each frame: looking ahead, the hammer is not ready
  EXPECT_EQ(ui->kickMesh->mesh, ui->kickArrow);
  EXPECT_EQ(ui->kickRenderer->material()->GetInt("_shake"), 0);
  mode->UpdateState(PlayerMode::PlayerState::Walk, false);
  EXPECT_FALSE(ui->kickLogo->active);
  // `active` clears within UpdateState, but the renderer is checked only 30 frames later because
  // the logo needs time to pop out.
  Frames(30);
  EXPECT_FALSE(ui->kickLogo->rend->Enabled()) << "popped out";
}

TEST_F(LocomotionLevel, TheRigsCountInStartsWithTheSignsAndEndsWithTheCountersShown) {
  SceneObject::Create("Scripts")->AddComponent<GenericScripts>();
  PlayerUI* ui = hub->ui.Get();
  ASSERT_NE(ui, nullptr);
  ui->StartInGame();
  EXPECT_TRUE(ui->inGame->ActiveSelf());
  Frames(72);
  EXPECT_TRUE(ui->ready->ActiveSelf());
  // This brings the total to 288 frames since StartInGame, by when both signs must be hidden again
  // and the counters at exactly full scale.
  Frames(72 * 3);
  EXPECT_FALSE(ui->ready->ActiveSelf());
  EXPECT_FALSE(ui->go->ActiveSelf());
  for (SceneObject* p : {&ui->timer->sceneObject(), &ui->points->sceneObject(), &ui->bar->sceneObject(), ui->radar.Get()}) {
    EXPECT_TRUE(p->ActiveSelf()) << p->Name();
    EXPECT_EQ(p->transform().LocalScale().x, 1) << p->Name();
  }
  EXPECT_FLOAT_EQ(ui->bar->max, 0.4f) << "the bar takes its length from its background when it pops in";
}

}  // namespace
}  // namespace peck
