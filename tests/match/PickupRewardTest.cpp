// The clock and power-up pickups, their radar markers, and the egg shards.
#include <gtest/gtest.h>

#include <cmath>

#include "grandma/GrandmaLevel.h"
#include "match/Clock.h"
#include "match/EggShards.h"
#include "match/Item.h"
#include "match/PowerUp.h"
#include "match/RadarElement.h"
#include "platform/Transform.h"
#include "platform/assets/Mesh.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/rendering/Renderer.h"
#include "player/PlayerMode.h"
#include "player/RayHit.h"
#include "ui/PlayerUI.h"

namespace peck {
namespace {

using State = PlayerMode::PlayerState;

// Throws pickups from the level's pools near the player, pecks them through their hit event and
// checks the match time, the player's state and the pool afterwards. The tests share one path:
// Thrown takes and activates a copy, Peck delivers the hit, Frames lets the burst play out, and
// InPool confirms the return. A reward is expected at once, in the same frame as the peck, but the
// return only once the burst is over. The shard test needs no level and steps a small world of its
// own.
class PickupRewardTest : public test::GrandmaLevel {
 protected:
  // A copy from pool `pool` thrown onto the ground at `at` the way the grandma lets it go.
  SceneObject* Thrown(int pool, Vector3 at) {
    SceneObject* go = pooler->GetPooledObject(pooler->poolItems[static_cast<std::size_t>(pool)]);
    go->transform().SetPosition(at);
    go->SetActive(true);
    Item* item = go->GetComponent<Item>();
    // The grab has to come first: it freezes the body, and the throw then shows the arrow and the
    // radar marker.
    item->GrandmaGrab();
    item->GrandmaThrow();
    return go;
  }
  static void Peck(SceneObject* pickup, SceneObject* caller, bool isPick) {
    RayHit* hit = pickup->GetComponent<RayHit>();
    // The hit data is stored before the event fires, because Invoke passes no arguments along.
    hit->SetRayHit(caller, RaycastHit{}, 1, false, false, 1, isPick);
    hit->Hit.Invoke();
  }
  // Back in the pool means both off the active list and switched off; a copy that is merely hidden
  // does not count.
  bool InPool(SceneObject* go, int pool) const {
    for (const Ref<SceneObject>& out : pooler->poolItems[static_cast<std::size_t>(pool)].activeObjects)
      if (out.Get() == go) return false;
    return !go->ActiveSelf();
  }
  SceneObject* PlayerRoot() const { return &player->sceneObject(); }
};

TEST_F(PickupRewardTest, AClockTakenByThePlayerAddsMatchTimeAndGoesBack) {
  // Match time is only added while a match runs, so one has to be started before the peck.
  match->StartArcade();
  SceneObject* clock = Thrown(7, {1, 0.2f, 1});
  Frames(2);
  const int maxTime = know->players[0].maxTime;

  // A pigeon's peck, a peck without pick, and a peck while the grandma holds it change nothing.
  SceneObject* pigeon = SceneObject::Create("Pigeon");
  pigeon->SetTag("pigeon");
  Peck(clock, pigeon, true);
  Peck(clock, PlayerRoot(), false);
  // Stands for the grandma's hold; it is cleared again below so that the last peck can count.
  clock->GetComponent<Item>()->isStatic = true;
  Peck(clock, PlayerRoot(), true);
  clock->GetComponent<Item>()->isStatic = false;
  // Longer than a taken clock needs to go back, so a late effect of the refused pecks would show
  // here.
  Frames(60);
  EXPECT_EQ(know->players[0].maxTime, maxTime);
  EXPECT_TRUE(clock->ActiveSelf());

  // No frame runs between this peck and the checks: the time is added and the clock hidden and
  // frozen at once, while its object stays active for the burst.
  Peck(clock, PlayerRoot(), true);
  EXPECT_EQ(know->players[0].maxTime, maxTime + 300) << "one bonus: 30 s in ticks of a tenth";
  EXPECT_FALSE(clock->GetComponent<SphereCollider>()->Enabled());
  EXPECT_FALSE(clock->GetComponent<Renderer>()->Enabled());
  EXPECT_TRUE(clock->GetComponent<Rigidbody>()->isKinematic);
  // Back in its pool once the burst (0.6 s) has played.
  Frames(40);
  EXPECT_TRUE(clock->ActiveSelf());
  // 40 frames are still too short for the 0.6 s burst and 48 are enough, which holds for frame
  // steps between 0.0125 and 0.015 s.
  Frames(8);
  EXPECT_TRUE(InPool(clock, 7));
}

TEST_F(PickupRewardTest, AClockTakenAfterTheMatchAddsNothingButIsStillTaken) {
  // StartArcade is left out here, so no match is running when the clock is pecked.
  SceneObject* clock = Thrown(7, {1, 0.2f, 1});
  const int maxTime = know->players[0].maxTime;
  Peck(clock, PlayerRoot(), true);
  Frames(50);
  EXPECT_EQ(know->players[0].maxTime, maxTime);
  EXPECT_TRUE(InPool(clock, 7));
}

TEST_F(PickupRewardTest, PowerUpsSwitchThePlayerIntoTheirPowerAtOnce) {
  PlayerMode* mode = player->mode.Get();
  ASSERT_NE(mode, nullptr);
  player->ModeUpdate(PlayerManager::GameModes::Action);
  SceneObject* kick = Thrown(3, {1, 0.2f, 1});
  SceneObject* punch = Thrown(4, {-1, 0.2f, 1});
  Frames(2);
  Peck(kick, PlayerRoot(), true);
  EXPECT_EQ(mode->state, State::Turbo);
  // The punch is pecked while Turbo is still running, with no frame in between.
  Peck(punch, PlayerRoot(), true);
  EXPECT_EQ(mode->state, State::Hammer) << "a new power replaces a running one";
  Frames(50);
  EXPECT_TRUE(InPool(kick, 3));
  EXPECT_TRUE(InPool(punch, 4));
}

TEST_F(PickupRewardTest, TheRadarMarkerTurnsChangesLookAndScales) {
  // The HUD's radar root at the player's head, heading along +z, with the display's defaults.
  SceneObject* hud = SceneObject::Create("HUD");
  PlayerUI* ui = hud->AddComponent<PlayerUI>();
  SceneObject* root = SceneObject::Create("Radar", hud);
  root->transform().SetPosition({0, 1.5f, 0});
  ui->radar = root;
  // Must be set before the clock is thrown, since the marker is put under this radar root when it
  // is shown.
  player->ui = ui;

  SceneObject* clock = Thrown(7, {0, 0.2f, 10});
  RadarElement* marker = clock->GetComponent<Item>()->radar->GetComponent<RadarElement>();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->sceneObject().Parent(), root) << "shown markers live under the radar";
  MeshFilter* look = marker->mesh.Get();
  EXPECT_EQ(look->transform().LocalScale().x, 0) << "sized by the first frame";

  struct Row {
    Vector3 at;
    float yaw;
    const char* mesh;
  };
  // 120 degrees to either side lies behind the player: the left row works out to x -8.66, z -5.
  const float r = 120 * Mathf::Deg2Rad;
  for (const Row& row : {Row{{0, 1.5f, 10}, 0, "RadarStandard"}, Row{{0, 6.6f, 10}, 0, "RadarOver"},
                         Row{{0, -3.6f, 10}, 0, "RadarUnder"},
                         Row{{-10 * std::sin(r), 1.5f, 10 * std::cos(r)}, -45, "RadarLeft"},
                         Row{{10 * std::sin(r), 1.5f, 10 * std::cos(r)}, 45, "RadarRight"}}) {
    Rigidbody* body = clock->GetComponent<Rigidbody>();
    // Keeps physics from moving the clock off the row's position during the frame.
    body->isKinematic = true;
    clock->transform().SetPosition(row.at);
    Frames(1);
    EXPECT_NEAR(Quaternion::Angle(marker->transform().LocalRotation(), Quaternion::Euler({0, row.yaw, 0})), 0, 0.05f)
        << row.mesh;
    ASSERT_NE(look->mesh, nullptr);
    EXPECT_EQ(look->mesh, AssetLibrary::Get().Find<Mesh>(row.mesh)) << row.mesh;
  }
  // The last row leaves the full 120 degrees in the field, although the marker itself turned only
  // 45.
  EXPECT_NEAR(marker->angle, 120, 0.05f);

  // 3 / distance, between 0.05 and maxScale 1.
  clock->transform().SetPosition({0, 1.5f, 2});
  // 3 / 2 = 1.5 is cut to 1. The clock sits at the radar root's height in these steps, so the
  // distance is simply z.
  Frames(1);
  EXPECT_FLOAT_EQ(look->transform().LocalScale().x, 1);
  clock->transform().SetPosition({0, 1.5f, 100});
  // 3 / 100 = 0.03 is raised to 0.05.
  Frames(1);
  EXPECT_FLOAT_EQ(look->transform().LocalScale().x, 0.05f);
  clock->transform().SetPosition({0, 1.5f, 6});
  Frames(1);
  EXPECT_NEAR(look->transform().LocalScale().x, 0.5f, 1e-4f);

  // A marker whose pickup is gone destroys itself.
  SceneObject* markerObject = &marker->sceneObject();
  // The reference turns false once the object is destroyed, which the raw pointer could not show.
  Ref<SceneObject> watch = markerObject;
  marker->parentObject.Reset();
  Frames(1);
  EXPECT_FALSE(watch);
}

TEST(EggShardsTest, ShardsBurstApartLieShrinkAndReassembleHidden) {
  World world;
  SceneObject* group = SceneObject::Create("Shards");
  // Kept inactive while the parts are wired up, so the burst starts only when the shard list is
  // complete.
  group->SetActive(false);
  group->transform().SetPosition({0, 1, 0});
  auto* shards = group->AddComponent<EggShards>();
  shards->core = SceneObject::Create("Core", group);
  shards->core->transform().SetLocalPosition({0, 0, 0});
  for (float x : {-0.1f, 0.1f}) {
    SceneObject* piece = SceneObject::Create("Piece", group);
    auto* body = piece->AddComponent<Rigidbody>();
    body->useGravity = false;
    auto* coll = piece->AddComponent<SphereCollider>();
    coll->radius = 0.05f;
    // Both pieces share the egg's centre as their origin, so only the collider centres tell which
    // way each one flies.
    coll->center = {x, 0, 0};
    shards->shards.push_back({piece, body, coll});
  }
  // An eighth of a second is exact in binary, so 16 frames add up to 2 s without rounding.
  const float dt = 0.125f;
  group->SetActive(true);
  world.Frame(dt);
  for (const EggShards::Shards& s : shards->shards) EXPECT_EQ(s.trans->Parent(), nullptr);
  world.Frame(dt);
  // Each piece flies away from the egg's centre at the impulse's speed.
  EXPECT_NEAR(shards->shards[0].rigid->velocity.x, -8, 1e-3f);
  EXPECT_NEAR(shards->shards[1].rigid->velocity.x, 8, 1e-3f);

  // Burst on the frame after activation, 2 s lying, then the scale falls by 2 per second: nothing left after another 0.5 s, hidden a frame later.
  for (int i = 2; i < 16; ++i) world.Frame(dt);
  EXPECT_FLOAT_EQ(shards->shards[0].trans->transform().LocalScale().x, 1);
  // Each of these four frames takes 2 * 0.125 = 0.25 off the scale: 0.75, 0.5, 0.25, 0.
  for (int i = 16; i < 20; ++i) world.Frame(dt);
  EXPECT_FLOAT_EQ(shards->shards[0].trans->transform().LocalScale().x, 0);
  EXPECT_TRUE(group->ActiveSelf());
  world.Frame(dt);
  EXPECT_FALSE(group->ActiveSelf());
  // Hiding also undoes the burst: the pieces are children of the group again, at its origin and in
  // full size.
  for (const EggShards::Shards& s : shards->shards) {
    EXPECT_EQ(s.trans->Parent(), group);
    EXPECT_EQ(s.trans->transform().LocalPosition(), Vector3{});
    EXPECT_FLOAT_EQ(s.trans->transform().LocalScale().x, 1);
  }
}

}  // namespace
}  // namespace peck
