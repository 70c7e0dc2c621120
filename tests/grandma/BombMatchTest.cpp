// A bomb pigeon thrown by the grandma near the player in a running match: it explodes when its fuse has
// burnt, the blast freezes the game with the pitch bend, knocks the player away behind the flash, and the
// match goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/AI_Pigeon.h"
#include "grandma/AI_Bomb.h"
#include "grandma/GrandmaItem.h"
#include "grandma/GrandmaLevel.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioMixer.h"
#include "platform/rendering/Renderer.h"
#include "player/PlayerMode.h"
#include "ui/PlayerUI.h"
#include "ui/UI_FlashScreen.h"

namespace peck {
namespace {

using BombMatchTest = test::GrandmaLevel;

TEST_F(BombMatchTest, ABombThrownNearThePlayerExplodesOnTimeFreezesTheGameAndTheMatchGoesOn) {
  match->MatchStarted = Hook{};  // the grandma throws only what this test asks for
  match->StartArcade();
  ASSERT_TRUE(match->matchRunning);
  player->ModeUpdate(PlayerManager::GameModes::Action);  // as the count-in leaves it
  grandma->StartCycle(0, &grandma->bomb, true);
  AI_Bomb* bomb = grandma->equippedItem ? grandma->equippedItem->GetComponent<AI_Bomb>() : nullptr;
  ASSERT_NE(bomb, nullptr);
  bomb->walkDistance = 0.5f;  // circles close to where it lands
  SceneObject* playerObject = &player->sceneObject();
  const Vector3 start = playerObject->transform().Position();
  grandma->target = start + Vector3{1.2f, 0, 1.2f};

  ASSERT_GE(FramesUntil([&] { return !grandma->equippedItem; }, 72), 0);
  const double thrownAt = Time::TimeSinceStart();
  ASSERT_GE(FramesUntil([&] { return bomb->state == AI_Bomb::AIState::Explode; }, 72 * 10), 0);
  const double burnt = Time::TimeSinceStart() - thrownAt;
  // Lit by the throw: the rest pause, the burn time, then the end of the flash in progress.
  EXPECT_GE(burnt, bomb->restTime + bomb->time - 2 * kDt);
  EXPECT_LE(burnt, bomb->restTime + bomb->time + 0.5);

  // The blast after the wind-up: the game stands still while the master pitch bends down, and the flash
  // covers the knock.
  const AudioMixer* mixer = AssetLibrary::Get().Find<AudioMixer>("Mixer");
  ASSERT_NE(mixer, nullptr);
  PlayerMode* mode = player->mode.Get();
  UI_FlashScreen* flash = player->ui ? player->ui->flash.Get() : nullptr;
  ASSERT_NE(flash, nullptr);
  Renderer* cover = flash->flash.Get();
  ASSERT_NE(cover, nullptr);
  bool frozen = false, bent = false, flashed = false;
  for (int i = 0; i < 72 * 3; ++i) {
    world.Frame(kDt);
    float pitch = 1;
    mixer->GetFloat("_masterPitch", pitch);
    frozen = frozen || (mode->slowmo && Time::TimeScale() == 0);
    bent = bent || (mode->slowmo && pitch < 0.99f);
    flashed = flashed || cover->IsShown();
  }
  EXPECT_TRUE(frozen);
  EXPECT_TRUE(bent);
  EXPECT_TRUE(flashed);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "log: P L A Y E R : slowmo"), logs.end());
  EXPECT_GT(Vector3::Distance(playerObject->transform().Position(), start), 0.5f) << "knocked away";
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_TRUE(match->matchRunning) << "the match goes on";
}

}  // namespace
}  // namespace peck

namespace peck {
namespace {

TEST_F(BombMatchTest, APigeonThatSeesABombFleesFromIt) {
  match->MatchStarted = Hook{};
  match->StartArcade();
  SceneObject* pigeonObject = pooler->GetPooledObject(pooler->poolItems[1]);
  pigeonObject->transform().SetPosition({5, 0, -5});
  AI_Pigeon* pigeon = pigeonObject->GetComponent<AI_Pigeon>();
  pigeon->isEgg = false;  // a grown pigeon standing about, not an egg in the grandma's hand
  pigeon->state = AI_Pigeon::AIState::Idle;
  pigeonObject->SetActive(true);
  SceneObject* bombObject = pooler->GetPooledObject(pooler->poolItems[2]);
  bombObject->transform().SetPosition({5, 0.5f, -3});
  bombObject->SetActive(true);
  GrandmaItem* handle = bombObject->GetComponent<GrandmaItem>();
  handle->CallGrab();
  handle->CallThrow();
  const float before = Vector3::Distance(pigeonObject->transform().Position(), bombObject->transform().Position());
  ASSERT_GE(FramesUntil([&] { return pigeon->state == AI_Pigeon::AIState::Escape; }, 72 * 3), 0);
  Frames(72);
  EXPECT_GT(Vector3::Distance(pigeonObject->transform().Position(), bombObject->transform().Position()), before + 1)
      << "it runs away from the bomb";
}

}  // namespace
}  // namespace peck
