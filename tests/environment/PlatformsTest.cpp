// Platforms, bumpers, props and cloud bursts in the environment test level, with the player's rig.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "environment/BurstClouds.h"
#include "environment/CloudMaterial.h"
#include "environment/FlareEffect.h"
#include "environment/HitPhysics.h"
#include "environment/MovingPlatform.h"
#include "environment/PlatformDeflect.h"
#include "environment/PlatformHover.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Shader.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/Camera6DOF.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/PlayerMovement.h"
#include "player/RayHit.h"
#include "ui/PlayerUI.h"

namespace peck {
namespace {

// Exercises moving, hovering and deflecting objects against a real level, and a few components
// alone in small worlds. The fixture loads the settings, assets and level, installs a scripted
// headset and brings the player into action mode; a test then places the player, steps frames and
// reads component state. Time passes only through stepped frames, so 72 frames are one second and
// distances follow from speed times frame count. Placing the player is not enough for a trigger to
// notice: a few frames must follow before its effect is checked.
constexpr float kDt = 1.0f / 72;

// Returns void because the fatal ASSERT macros require it. The project settings go into the world
// before the asset folder is read.
void LoadAssets(World& world) {
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
}

class EnvironmentLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAssets(world);
    // The scripted headset is in place before the level loads, so the rig finds a head at 1.6 m
    // from its first frame on.
    driver = &Devices::Current().UseDriver<ScriptedDriver>();
    driver->next.head.position = {0, 1.6f, 0};
    // The callback holds this fixture's pointer, so TearDown has to remove it before the fixture
    // is destroyed. Entries are stored as level, colon, message, the form that later tests search
    // for.
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      logs.push_back(std::string(LogLevelName(level)) + ": " + std::string(m));
    });
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult level = loader.LoadFile(PECK_CONTENT_DIR "/test/environment-level.yaml");
    ASSERT_TRUE(level) << level.error;
    player = world.FindWithTag("player");
    ASSERT_NE(player, nullptr);
    hub = player->GetComponent<PlayerManager>();
    move = player->GetComponent<PlayerMovement>();
    lift = world.Find("Lift")->GetComponent<MovingPlatform>();
    // Stops here if a component is absent, because the tests use all three pointers without
    // checking them again.
    ASSERT_TRUE(hub && move && lift);
    // The rig's instance is fetched only after a first frame has run. The ten frames after the
    // mode change let the player settle before a test begins, and the lift is already moving
    // during them.
    Frames(1);
    rig = Camera6DOF::Instance();
    ASSERT_NE(rig, nullptr);
    hub->ModeUpdate(PlayerManager::GameModes::Action);
    Frames(10);
  }
  void TearDown() override { Debug::SetCapture({}); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  // Moves the player and the rig together, since moving one alone would leave head and body apart.
  // The rig is detached first so that it does not stay tied to something it was riding, and its
  // rotation is reset so every test faces the same way.
  void Place(Vector3 feet) {
    rig->UnParent();
    player->transform().SetPosition(feet);
    rig->transform().SetPositionAndRotation(feet, Quaternion::Identity());
  }
  Vector3 Feet() const { return player->transform().Position(); }
  Vector3 LiftAt() const { return lift->transform().Position(); }

  // Declared first and therefore destroyed last among the members. The pointers below are borrowed
  // from it and stay valid only while their objects live.
  World world;
  ScriptedDriver* driver = nullptr;
  SceneObject* player = nullptr;
  PlayerManager* hub = nullptr;
  PlayerMovement* move = nullptr;
  MovingPlatform* lift = nullptr;
  Camera6DOF* rig = nullptr;
  std::vector<std::string> logs;
};

TEST_F(EnvironmentLevel, TheLiftCarriesThePlayerToItsOtherEndPausesWithoutForceAndComesBack) {
  // The offset tells the rig's centre from the head: placed at x = -8, the body must end up at -8
  // + 0.3 = -7.7.
  driver->next.head.position = {0.3f, 1.6f, 0};  // the head a little to the side of the rig's centre
  Place({-8, 0.25f, LiftAt().z + 0.5f});
  Frames(5);
  EXPECT_TRUE(move->isPlatform);
  EXPECT_EQ(move->movingPlatform.Get(), lift);
  // 12 m at 3 m/s: the lift has left A and the player rides along.
  const float startZ = LiftAt().z;
  // Two seconds at 3 m/s give 6 m, half the run, so the lift cannot reach its end during the
  // measurement.
  Frames(72 * 2);
  EXPECT_NEAR(LiftAt().z - startZ, 6.0f, 0.01f);
  EXPECT_NEAR(lift->platformForce.z, 3.0f, 1e-3f);
  EXPECT_NEAR(move->platformForce.z, 3.0f, 1e-3f) << "locomotion reads the lift's force";
  EXPECT_NEAR(Feet().z - LiftAt().z, 0.5f, 0.1f) << "the player keeps its place on the deck";
  EXPECT_NEAR(Feet().x, -7.7f, 0.1f) << "under the head, which rides along";
  // Arrival at B after 4 s, then a 1 s pause with no force on the player.
  int frames = 0;
  while (!lift->isStop && frames++ < 72 * 3) Frames(1);
  ASSERT_TRUE(lift->isStop);
  EXPECT_NEAR(LiftAt().z, 12.0f, 0.1f);
  EXPECT_FALSE(lift->goBack) << "heading for A next";
  // Half a second into the one-second pause. With the 10 frames below it is 46 of 72, still
  // paused; the 36 after that make 82, so the lift has set off again.
  Frames(36);
  EXPECT_TRUE(lift->isStop);
  EXPECT_EQ(lift->platformForce, Vector3::Zero());
  EXPECT_EQ(move->platformForce, Vector3::Zero());
  const float restZ = Feet().z;
  Frames(10);
  EXPECT_NEAR(Feet().z, restZ, 0.01f) << "no drift while the lift pauses";
  Frames(36);
  EXPECT_FALSE(lift->isStop) << "resumes after the pause";
  // About 82 frames of return travel in all, roughly 3.4 m, which puts the lift near z = 8.6 and
  // clearly below the limit of 10.
  Frames(72);
  EXPECT_LT(LiftAt().z, 10.0f);
  EXPECT_LT(lift->platformForce.z, 0.0f);
  EXPECT_NEAR(Feet().z - LiftAt().z, 0.5f, 0.1f);

  // Stepping off clears the platform's motion on the player.
  Place({0, 0, 0});
  Frames(3);
  EXPECT_FALSE(move->isPlatform);
  EXPECT_EQ(move->platformForce, Vector3::Zero());
}

TEST_F(EnvironmentLevel, ATriggeredLiftWaitsForTheStepOnAtEachEnd) {
  // The lift has already left A during set-up, so its state is put back by hand: halted at A, with
  // goBack true meaning that B is the next target.
  lift->isTriggered = true;
  lift->isStop = true;
  lift->goBack = true;
  lift->transform().SetPosition({-8, 0, 0});
  Frames(72);
  EXPECT_NEAR(LiftAt().z, 0.0f, 1e-4f) << "stays at A until the player steps on";

  Place({-8, 0.25f, 0});
  // Steps at least one frame so the trigger can see the player, then gives the lift about twenty
  // more to start.
  int frames = 0;
  do Frames(1);
  while (lift->isStop && frames++ < 20);
  ASSERT_FALSE(lift->isStop) << "the step-on starts it";
  // The crossing takes 12 m / 3 m/s = 4 s. The fifth second shows that the lift halts at B instead
  // of turning round after a pause.
  Frames(72 * 5);
  EXPECT_TRUE(lift->isStop);
  EXPECT_NEAR(LiftAt().z, 12.0f, 0.1f) << "halts at B";
  EXPECT_EQ(lift->platformForce, Vector3::Zero()) << "a halted lift carries nothing";
  const float restZ = Feet().z;
  Frames(36);
  EXPECT_NEAR(Feet().z, restZ, 0.01f) << "the player stays put on the halted lift";
  EXPECT_TRUE(lift->isStop) << "standing on does not restart it; only a new step-on does";

  // The player has to leave and be noticed leaving, otherwise the placement at B would not count
  // as a new step-on.
  Place({0, 0, 0});
  Frames(5);
  Place({-8, 0.25f, 12});
  Frames(72 * 5);
  EXPECT_TRUE(lift->isStop);
  EXPECT_NEAR(LiftAt().z, 0.0f, 0.1f) << "moves back on the next step-on";
}

TEST_F(EnvironmentLevel, TheLiftMovesOnlyWhileTheLevelsMatchRuns) {
  // Without a match manager the lift runs freely, as in the tests above. Once one exists, its
  // matchRunning flag decides.
  auto* match = SceneObject::Create("Match")->AddComponent<MatchManager>();
  ASSERT_FALSE(match->matchRunning);
  const Vector3 at = LiftAt();
  Frames(36);
  EXPECT_EQ(LiftAt(), at) << "no running match: frozen";
  EXPECT_EQ(lift->platformForce, Vector3::Zero());
  match->matchRunning = true;
  // Half a second at 3 m/s is 1.5 m, so the 1 m asked for below leaves room for the first frames.
  Frames(36);
  EXPECT_GT(Vector3::Distance(LiftAt(), at), 1.0f);
  // The match keeps running here, so only the lift's own flag can be what stops it.
  lift->isActive = false;
  const Vector3 held = LiftAt();
  Frames(10);
  EXPECT_EQ(LiftAt(), held) << "switched off by its own flag";
}

TEST_F(EnvironmentLevel, TheHoverZoneFloatsThePlayerWhileInsideAndLetsGoOnLeaving) {
  Place({8, 0.05f, 0});
  // Three seconds give the float time to level out. The height is checked as a range around the
  // zone's distance of 4, not as an exact value.
  Frames(72 * 3);
  SceneObject* zone = world.Find("Hover");
  EXPECT_TRUE(move->isHover);
  EXPECT_EQ(move->hoverTransform.Get(), zone);
  EXPECT_FLOAT_EQ(move->hoverIntensity, 5);
  EXPECT_FLOAT_EQ(move->hoverDistance, 4);
  EXPECT_GT(Feet().y, 2.0f) << "floats up toward the edge of the zone's reach";
  EXPECT_LT(Feet().y, 4.5f);

  // Released at 3 m, outside the zone: a hover that was not cleared would hold the player up, so
  // landing proves that it let go.
  Place({0, 3, 0});
  Frames(3);
  EXPECT_FALSE(move->isHover);
  EXPECT_FALSE(move->hoverTransform) << "leaving clears the source";
  Frames(72 * 2);
  EXPECT_LT(Feet().y, 0.2f) << "falls back to the ground";
}

TEST_F(EnvironmentLevel, TheBumperHitsAnEnteringPlayerOnceWithItsPushAndDamage) {
  auto* bumper = world.Find("Bumper")->GetComponent<PlatformDeflect>();
  auto* record = player->GetComponent<RayHit>();
  int hits = 0;
  // Counts invocations of the event, since the record itself keeps only the values of a hit and
  // could not show a repeated one.
  record->Hit.AddListener([&] { ++hits; });
  Place({0, 0.05f, 8});
  Frames(3);
  ASSERT_EQ(hits, 1);
  EXPECT_EQ(record->caller.Get(), &bumper->sceneObject());
  EXPECT_EQ(record->rayInfo.normal, Vector3(0, 10, -10)) << "the fixed push, not normalised";
  EXPECT_FLOAT_EQ(record->rayStrenght, 1);
  EXPECT_TRUE(record->isAttack);
  EXPECT_TRUE(record->force);
  EXPECT_FALSE(record->isPick);
  EXPECT_EQ(record->damage, 1);
  // A second enter without leaving is not a new hit.
  bumper->OnTriggerEnter(*player->GetComponent<CharacterController>());
  EXPECT_EQ(hits, 1);
  // The hit knocks the player back and up, out of the bumper.
  Frames(36);
  EXPECT_LT(Feet().z, 7.0f);
  EXPECT_TRUE(bumper->collided.empty()) << "the player has left";
}

TEST_F(EnvironmentLevel, ABumperPushesFromItsCentreAndIgnoresOtherLayersWithoutDamageWhenNotDeflecting) {
  auto* bumper = world.Find("Bumper")->GetComponent<PlatformDeflect>();
  // Push from the centre, with damage off and only layer 13 accepted. These override the level's
  // own values for this test alone.
  bumper->fromCenter = true;
  bumper->center = {0, 1, 0};
  bumper->isDeflection = false;
  bumper->mask = LayerMask::Of({13});  // Item
  struct Case {
    int layer;
    bool hit;
  };
  for (const Case c : {Case{13, true}, Case{0, false}}) {
    SceneObject* ball = SceneObject::Create("Ball");
    ball->SetLayer(c.layer);
    // With the bumper at (0, 0, 8) and center (0, 1, 0), the push is (0.5, 1.5, 8) - (0, 1, 8) =
    // (0.5, 0.5, 0), left at its full length.
    ball->transform().SetPosition({0.5f, 1.5f, 8});
    auto* coll = ball->AddComponent<SphereCollider>();
    auto* record = ball->AddComponent<RayHit>();
    int hits = 0;
    record->Hit.AddListener([&] { ++hits; });
    // The enter is delivered directly and no frame runs, so physics cannot add a second one and
    // the count belongs to this call.
    bumper->OnTriggerEnter(*coll);
    EXPECT_EQ(hits, c.hit ? 1 : 0) << "layer " << c.layer;
    if (c.hit) {
      EXPECT_EQ(record->rayInfo.normal, Vector3(0.5f, 0.5f, 0)) << "away from position + center";
      EXPECT_FALSE(record->isAttack);
      EXPECT_EQ(record->damage, 0);
    }
    // The mask decides about the hit, not about the bookkeeping, so a collider on an ignored layer
    // is listed as well.
    EXPECT_EQ(bumper->collided.back().Get(), coll) << "counted inside either way";
  }
}

TEST_F(EnvironmentLevel, APeckedCrateBecomesDynamicAndFliesAwayFromTheHitter) {
  SceneObject* crate = world.Find("Crate");
  auto* body = crate->GetComponent<Rigidbody>();
  auto* record = crate->GetComponent<RayHit>();
  ASSERT_TRUE(body->isKinematic);
  RaycastHit hit;
  hit.point = {3, 0.8f, 2.5f};
  hit.normal = {0, 0, -1};
  // The record is filled first and the event raised after it, because listeners read the hit from
  // the record. A strength of 6 N·s on 2 kg would give 3 m/s; the check below asks for half of
  // that to allow for losses.
  record->SetRayHit(player, hit, 6, false, false, 1, false);
  record->Hit.Invoke();
  EXPECT_FALSE(body->isKinematic);
  Frames(3);
  const Vector3 away = (hit.point - Feet()).Normalized();
  // A dot product above 0.8 allows about 37 degrees between the flight and the line from the
  // player's feet through the hit point.
  EXPECT_GT(Vector3::Dot(body->velocity.Normalized(), away), 0.8f);
  EXPECT_GT(body->velocity.Magnitude(), 1.5f) << "6 N·s on 2 kg";
  EXPECT_GT(body->angularVelocity.Magnitude(), 0.0f) << "struck off its centre";
}

TEST_F(EnvironmentLevel, APeckAtTheCrateKnocksItOff) {
  SceneObject* crate = world.Find("Crate");
  auto* body = crate->GetComponent<Rigidbody>();
  // Runs the whole path from the peck to the crate, where the test above fills in the hit itself.
  // The player stands on the crate's -z side, so a push away from it shows as positive z velocity.
  Place({3, 0.05f, 1.6f});
  driver->next.head.rotation = Quaternion::Euler(35, 0, 0);  // looking down at the crate
  Frames(10);
  player->GetComponent<PlayerMode>()->CallPeck();
  Frames(10);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_GT(body->velocity.z, 0.5f) << "pushed away from the player";
}

TEST_F(EnvironmentLevel, AFallingCometLeavesPuffsFromTheCloudPool) {
  ObjectPooler* pooler = ObjectPooler::Instance();
  ASSERT_NE(pooler, nullptr);
  // A reference into the pool list, so it sees the active objects change from frame to frame.
  ObjectPoolItem& clouds = pooler->poolItems[5];
  std::vector<Material*> looks;
  for (const char* name : {"CloudLight", "CloudGrey", "CloudPink"})
    looks.push_back(AssetLibrary::Get().Find<Material>(name));
  int placed = 0, zero = 0;
  // Each pooled object is examined only when first seen. A puff stays active for many frames and
  // may be handed out again, so without this list it would be counted repeatedly.
  std::vector<SceneObject*> seen;
  for (int f = 0; f < 72 * 3; ++f) {
    Frames(1);
    for (const auto& r : clouds.activeObjects) {
      SceneObject* c = r.Get();
      if (!c || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
      seen.push_back(c);
      ++placed;
      const float s = c->transform().LocalScale().x;
      EXPECT_GE(s, 0.0f);
      EXPECT_LE(s, 2.0f);
      if (s == 0) ++zero;
      // Compares material pointers: a puff must use one of the loaded assets itself, and a private
      // copy would fail.
      Material* look = c->GetComponent<MeshRenderer>()->sharedMaterial();
      EXPECT_NE(std::find(looks.begin(), looks.end(), look), looks.end()) << "one of the cloud looks";
    }
  }
  // Scales are random, so only loose bounds hold: several puffs, some of them at scale 0 but not
  // all.
  EXPECT_GE(placed, 6) << "puffs along the fall";
  EXPECT_LT(zero, placed) << "not every puff is empty";
  EXPECT_GT(zero, 0) << "about half the bursts come out at scale 0";
  // The puffs shrink away and go back to the pool.
  Frames(72 * 4);
  EXPECT_TRUE(clouds.activeObjects.empty());
}

TEST_F(EnvironmentLevel, TheLevelIsLitByDayAndTheHeadsFlareFadesUnderTheCanopy) {
  EXPECT_EQ(Shader::GetGlobalTexture("_lightmap"), "TestLevelLightmap");
  EXPECT_EQ(AssetLibrary::Get().Find<Material>("TestLevelGround")->GetTexture("_lightmap"), "TestLevelLightmap");
  PlayerUI* ui = hub->ui.Get();
  ASSERT_NE(ui, nullptr);
  EXPECT_FALSE(ui->skyStars->Enabled());
  EXPECT_TRUE(ui->flare->Enabled());
  EXPECT_EQ(ui->skybox->material()->GetInt("_nightsky"), 0);
  // The fading component sits on the same object as the flare's renderer, so it is reached through
  // the display.
  auto* flare = ui->flare->sceneObject().GetComponent<FlareEffect>();
  ASSERT_NE(flare, nullptr);
  Frames(72);
  EXPECT_FLOAT_EQ(flare->v, 1) << "open sky";
  // Only the position changes between the two checks, so the canopy overhead is what brings the
  // flare from 1 to 0. One second of frames covers the full fade.
  Place({0, 0.05f, -12});
  Frames(72);
  EXPECT_FLOAT_EQ(flare->v, 0) << "under the canopy";
  EXPECT_FLOAT_EQ(ui->flare->material()->GetFloat("_control"), 0);
}

TEST_F(EnvironmentLevel, TheYardsSmallBehavioursRunFromTheLevel) {
  ObjectPoolItem& pebbles = ObjectPooler::Instance()->poolItems[10];
  ASSERT_EQ(pebbles.pooledObjects.size(), 3u);
  EXPECT_EQ(pebbles.activeObjects.size(), 3u) << "placed pebbles count as handed out";
  EXPECT_GT(pebbles.pooledObjects[0]->transform().Position().y, 0.25f) << "kicked up on activation";

  // Two placements with frames after each let the triggers register both positions. Together they
  // must produce exactly one line, so neither a repeated nor a lost note passes.
  Place({0, 0.05f, 4});
  Frames(3);
  Place({0, 0.05f, 2});
  Frames(3);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "log: Player"), 1) << "the gate notes who walks through";

  // No frame runs between these reads, so the comet and everything that follows it are compared at
  // the same moment.
  SceneObject* comet = world.Find("Comet");
  const Vector3 c = comet->transform().Position();
  EXPECT_EQ(world.Find("Glow")->transform().Position(), c);
  EXPECT_NEAR(Vector3::Distance(world.Find("CometTag")->transform().LocalPosition(), c + Vector3(0, 1, 0)), 0, 1e-4f);
  const Transform& spot = world.Find("Spot")->transform();
  // A dot product above 0.999 means that the spot points at the comet to within about 2.6 degrees.
  EXPECT_GT(Vector3::Dot(spot.Forward(), (c - spot.Position()).Normalized()), 0.999f);

  Frames(72 * 7);
  EXPECT_TRUE(pebbles.activeObjects.empty()) << "shrunk away and back in their pool";
  EXPECT_FALSE(pebbles.pooledObjects[0]->ActiveSelf());
  EXPECT_LT(Quaternion::Angle(world.Find("Vane")->transform().Rotation(), world.Find("Wind")->transform().Rotation()),
            1.0f);
}

TEST(BurstCloudsTest, ABodyAtExactlyTheCloudSpeedLeavesNoClouds) {
  World world;
  SceneObject* t = SceneObject::Create("Cloud");
  t->AddComponent<PoolId>();
  world.MarkTemplate(*t);
  auto* pooler = SceneObject::Create("Pooler")->AddComponent<ObjectPooler>();
  // The cloud pool is looked up at index 5, so the list needs six entries even though the first
  // five stay at their defaults.
  pooler->poolItems.resize(6);
  pooler->poolItems[5].poolObject = t;
  pooler->poolItems[5].amount = 4;
  SceneObject* ball = SceneObject::Create("Ball");
  ball->SetActive(false);
  ball->AddComponent<SphereCollider>();
  auto* body = ball->AddComponent<Rigidbody>();
  // Gravity would add speed every frame and carry the body over the limit. Without it the speed
  // stays at exactly 5, which is confirmed before the pool is checked.
  body->useGravity = false;
  body->velocity = {5, 0, 0};
  auto* burst = ball->AddComponent<BurstClouds>();
  burst->rigid = body;
  burst->center = ball;
  burst->cloudSpeed = 5;
  burst->cloudSpacingFactor = 100;
  ball->SetActive(true);
  for (int i = 0; i < 100; ++i) world.Frame(kDt);
  EXPECT_FLOAT_EQ(body->Speed(), 5.0f);
  EXPECT_TRUE(pooler->poolItems[5].activeObjects.empty());
  // The first phase shows that the limit itself does not count; half a metre per second more is
  // enough, and ten frames suffice for a first cloud.
  body->velocity = {5.5f, 0, 0};
  for (int i = 0; i < 10; ++i) world.Frame(kDt);
  EXPECT_FALSE(pooler->poolItems[5].activeObjects.empty()) << "just above it, clouds come";
}

TEST(CloudMaterialTest, GivesEveryRendererOneOfItsLooksAndChangesNothingWithoutRenderers) {
  World world;
  // The third material is not among the looks, so a renderer still holding it has not been
  // touched.
  Material a("peck/cloud"), b("peck/cloud"), own("peck/own");
  SceneObject* go = SceneObject::Create("Cloud");
  go->SetActive(false);
  auto* r1 = go->AddComponent<MeshRenderer>();
  auto* r2 = SceneObject::Create("Puff", go)->AddComponent<MeshRenderer>();
  r1->SetSharedMaterial(&own);
  r2->SetSharedMaterial(&own);
  auto* cm = go->AddComponent<CloudMaterial>();
  cm->mat = {&a, &b};
  go->SetActive(true);
  EXPECT_EQ(r1->sharedMaterial(), &own) << "no renderers listed: nothing changes";
  // Switching off and on again makes the component run a second time, now with renderers listed,
  // so one object covers both cases.
  go->SetActive(false);
  cm->rends = {r1, r2};
  go->SetActive(true);
  // The pick is random, so either look is right; what must hold is that both renderers received
  // the same one.
  EXPECT_TRUE(r1->sharedMaterial() == &a || r1->sharedMaterial() == &b);
  EXPECT_EQ(r2->sharedMaterial(), r1->sharedMaterial()) << "one pick for all renderers";
}

}  // namespace
}  // namespace peck
