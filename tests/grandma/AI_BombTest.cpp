// The bomb pigeon on its test level: the throw, the fuse and its flashes, hits and the chase, the blast
// and the scorch mark.
#include "grandma/AI_Bomb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AI_Info.h"
#include "common/ObjectPooler.h"
#include "grandma/GrandmaItem.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"
#include "platform/physics/SphereCollider.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/RayHit.h"
#include "support/TestLevel.h"

namespace peck {
namespace {

using State = AI_Bomb::AIState;

// Drives one pooled bomb through the level in simulated frames and reads its public state between
// them. Throw supplies the bomb, Target places bodies whose RayHit events append to `hits`, and
// Peck strikes the bomb through its own RayHit. Frame budgets are written as 72 times a number of
// seconds, and a wait that runs out shows up as a negative count, hence the checks against 0.
class AI_BombTest : public test::TestLevel {
 protected:
  void SetUp() override {
    Load("test/bomb-level.yaml");
    pooler = ObjectPooler::Instance();
    // A fatal failure in SetUp makes gtest skip the test body, so Throw never dereferences a null
    // pooler.
    ASSERT_NE(pooler, nullptr);
  }
  // A bomb from its pool, put in the grandma's hand at `at` and thrown with `velocity`.
  AI_Bomb* Throw(Vector3 at, Vector3 velocity = {}, bool igniteOnHit = false) {
    SceneObject* go = pooler->GetPooledObject(pooler->poolItems[2]);
    go->transform().SetPosition(at);
    AI_Bomb* bomb = go->GetComponent<AI_Bomb>();
    // Set before activation, so code that runs on activation already sees the chosen mode.
    bomb->igniteOnHit = igniteOnHit;
    go->SetActive(true);
    GrandmaItem* handle = go->GetComponent<GrandmaItem>();
    handle->CallGrab();
    handle->CallThrow();
    // Assigned after the throw so that it replaces any velocity the throw gave; with the default
    // zero vector the bomb simply drops.
    go->GetComponent<Rigidbody>()->velocity = velocity;
    return bomb;
  }
  // A peckable target on `layer` that records the hits delivered to it.
  RayHit* Target(Vector3 at, std::string_view layer, std::string name) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(world.LayerIndex(layer));
    o->transform().SetPosition(at);
    o->AddComponent<Rigidbody>()->isKinematic = true;
    o->AddComponent<SphereCollider>()->radius = 0.3f;
    RayHit* record = o->AddComponent<RayHit>();
    // The name is captured by value because the listener outlives this call. It also holds `this`,
    // so it must not fire once the fixture is gone.
    record->Hit.AddListener([this, name] { hits.push_back(name); });
    return record;
  }
  static void Peck(AI_Bomb* bomb, SceneObject* caller, bool force, float strength = 3) {
    RayHit* hit = bomb->rayHit.Get();
    RaycastHit ray;
    ray.point = bomb->transform().Position();
    ray.normal = Vector3{0, 0, 1};
    // The hit data has to be stored before Hit is invoked, since listeners read it from the
    // RayHit. `force` decides whether the strike gets through while the bomb is invincible.
    hit->SetRayHit(caller, ray, strength, true, force, 1, false);
    hit->Hit.Invoke();
  }
  bool Has(const std::string& name) const { return std::find(hits.begin(), hits.end(), name) != hits.end(); }

  ObjectPooler* pooler = nullptr;
  std::vector<std::string> hits;
};

TEST_F(AI_BombTest, AThrownBombShocksOnItsFirstBounceLandsOnItsSecondAndWalks) {
  AI_Bomb* bomb = Throw({0, 2, 3}, {0, 3, 0});
  EXPECT_EQ(bomb->state, State::Hit);
  EXPECT_TRUE(bomb->invincible);
  SceneObject* wave = bomb->shockWave.Get();
  ASSERT_GE(FramesUntil([&] { return wave->ActiveSelf(); }, 200), 0);
  EXPECT_EQ(wave->transform().Parent(), nullptr) << "the wave stays where the bomb first touched down";
  EXPECT_NEAR(wave->transform().Position().y, 0, 0.3f) << "under the bomb as it touched down (seen up to two frames late)";
  EXPECT_FALSE(bomb->invincible);
  EXPECT_TRUE(bomb->firstThrow);
  ASSERT_GE(FramesUntil([&] { return !bomb->firstThrow; }, 200), 0);
  EXPECT_NEAR(bomb->transform().Position().y, 0, 0.02f) << "the landing rests the ball on the ground";
  ASSERT_GE(FramesUntil([&] { return bomb->state == State::Walk; }, 400), 0);
  EXPECT_TRUE(bomb->agent->Enabled());
  EXPECT_TRUE(bomb->frontTrigger->ActiveSelf());
  const Vector3 start = bomb->transform().Position();
  Frames(72);
  // This is straight-line distance, so a full turn of the circle would measure nearly zero; keep
  // the walk above short.
  EXPECT_GT(Vector3::Distance(start, bomb->transform().Position()), 0.5f) << "it walks its circle";
}

TEST_F(AI_BombTest, TheFuseFlashesFasterAndTheBlastWaitsForTheFlashInProgress) {
  AI_Bomb* bomb = Throw({-8, 0.5f, -8});
  // The triangle runs 0 to 1 and back to 0 over one unit of f, which fixes the flash length that
  // the expected times below rely on.
  bomb->flashCurve = ValueCurve({{0, 0}, {0.5f, 1}, {1, 0}});
  const float rest = bomb->restTime, burn = bomb->time;
  // Burn times at which a flash ends.
  std::vector<float> ends;
  bool was = false;
  const int frames = FramesUntil(
      [&] {
        // Catches the frame on which `flashing` drops from true to false. It runs before the state
        // is tested, so a flash that ends on the very frame of the explosion is still recorded.
        if (was && !bomb->flashing) ends.push_back(bomb->t);
        was = bomb->flashing;
        return bomb->state == State::Explode;
      },
      72 * 20);
  ASSERT_GE(frames, 0);
  // Guards the indexing below, which reads up to ends[2] and the second to last entry.
  ASSERT_GE(ends.size(), 3u);
  // f grows like t²: a flash starting at burn time t0 lasts about √(t0² + 1) − t0.
  EXPECT_NEAR(ends[0], 1.0f, 0.03f);
  // Worked through, the first flash ends at 1, the second lasts √2 − 1 ≈ 0.414 and ends at 1.414,
  // and the third lasts √3 − √2 ≈ 0.318. The n-th flash thus ends near √n.
  EXPECT_NEAR(ends[1] - ends[0], std::sqrt(ends[0] * ends[0] + 1) - ends[0], 0.03f);
  EXPECT_NEAR(ends[2] - ends[1], std::sqrt(ends[1] * ends[1] + 1) - ends[1], 0.03f);
  // It explodes at the end of the first flash that ends after the burn time.
  EXPECT_GE(ends.back(), burn - 1e-3f);
  // With a burn time of 2.1, for example, flashes end at √4 = 2 and √5 ≈ 2.236: the first is too
  // early, so the blast comes at 2.236.
  EXPECT_LT(ends[ends.size() - 2], burn);
  // Total time is the rest pause plus the burn, which shows that `t` does not advance during the
  // rest.
  EXPECT_NEAR(frames * kDt, rest + ends.back(), 3 * kDt);
}

TEST_F(AI_BombTest, ABombThatIgnitesOnHitWaitsForItsFirstHit) {
  AI_Bomb* bomb = Throw({-8, 0.5f, -8}, {}, true);
  Frames(72 * 15);
  EXPECT_NE(bomb->state, State::Explode);
  // Exactly zero means the fuse never started, not just that it has yet to run out.
  EXPECT_EQ(bomb->t, 0);
  SceneObject* pecker = SceneObject::Create("Pecker");
  Peck(bomb, pecker, true);
  EXPECT_FALSE(bomb->localIgniteOnHit);
  // Lit at once, without the rest pause: burning from the next frame on.
  Frames(2);
  EXPECT_GT(bomb->t, 0);
}

TEST_F(AI_BombTest, PecksAlwaysKnockUnforcedStrikesWaitForTheInvincibilityAndTheBombChasesItsHitter) {
  AI_Bomb* bomb = Throw({-3, 0.5f, -3}, {}, true);
  // Once a peck lights the fuse, it must outlast the waits below, which add up to well under 60
  // seconds.
  bomb->time = 60;
  ASSERT_GE(FramesUntil([&] { return bomb->state == State::Walk; }, 72 * 6), 0);
  SceneObject* pigeon = SceneObject::Create("Pigeon");
  pigeon->transform().SetPosition({-3, 0, -5});
  Peck(bomb, pigeon, false);  // an unforced strike while not invincible knocks it
  EXPECT_EQ(bomb->state, State::Hit);
  EXPECT_EQ(bomb->info->selectedActor.Get(), pigeon);
  EXPECT_TRUE(bomb->invincible);
  SceneObject* other = SceneObject::Create("Other");
  // No frame runs between these pecks, so the invincibility from the first knock cannot have worn
  // off, and the forced peck below is tested against it too.
  Peck(bomb, other, false);
  EXPECT_EQ(bomb->info->selectedActor.Get(), pigeon) << "ignored while invincible";
  SceneObject* player = &PlayerManager::Instance()->sceneObject();
  Peck(bomb, player, true);
  EXPECT_EQ(bomb->info->selectedActor.Get(), player) << "a peck is forced";

  // It stands up and walks after the player, and gives up once the player is out of reach.
  ASSERT_GE(FramesUntil([&] { return bomb->state == State::Seek; }, 72 * 6), 0);
  Frames(36);
  const Vector3 to = player->transform().Position() - bomb->transform().Position();
  EXPECT_LT(Vector3::Distance(bomb->agent->destination(), player->transform().Position()), 1.0f);
  // A positive dot product only asks that the agent move within 90 degrees of the player's
  // direction, which leaves room for steering.
  EXPECT_GT(Vector3::Dot(bomb->agent->velocity(), to), 0) << "heading for the hitter";
  // About 21 units from the drop point at (-3, -3), since both axes differ by 15.
  player->transform().SetPosition({12, 0, 12});
  ASSERT_GE(FramesUntil([&] { return bomb->state == State::Walk; }, 72), 0);
}

TEST_F(AI_BombTest, TheBlastStrikesWhatIsInReachAndNotWhatTheWallShieldsThenLeavesAScorchMark) {
  // From the drop point, "near" is about 1.8 away, the one behind the wall 4.5 and the one out of
  // reach 7.1. The "Walls" target mirrors "near" at the same distance, so only its layer can spare
  // it.
  RayHit* near = Target({1.5f, 0.3f, 2}, "Pigeon", "near");
  Target({0, 0.3f, 7.5f}, "Pigeon", "behind the wall");
  Target({7, 0.3f, 2}, "Pigeon", "out of reach");
  Target({-1.5f, 0.3f, 2}, "Walls", "not a target layer");
  PlayerMode* mode = PlayerManager::Instance()->mode.Get();
  AI_Bomb* bomb = Throw({0, 0.5f, 3});
  // Shortens the wait, though the blast may still come later than 0.5 because it lets the current
  // flash finish.
  bomb->time = 0.5f;
  bomb->restTime = 0;
  ASSERT_GE(FramesUntil([&] { return bomb->state == State::Explode; }, 72 * 5), 0);
  EXPECT_FALSE(bomb->coll->Enabled());
  ASSERT_GE(FramesUntil([&] { return !hits.empty(); }, 72 * 2), 0);
  EXPECT_TRUE(Has("near"));
  EXPECT_FALSE(Has("behind the wall"));
  EXPECT_FALSE(Has("out of reach"));
  EXPECT_FALSE(Has("not a target layer"));
  EXPECT_TRUE(near->force) << "blasts are forced hits";
  EXPECT_TRUE(mode->slowmo) << "the player caught in the blast freezes the game";

  // After the freeze and a step, the scorch mark lies on the ground below, face up; the bomb stays hidden
  // until its effect gives it back.
  ObjectPoolItem& marks = pooler->poolItems[6];
  ASSERT_GE(FramesUntil([&] { return !marks.activeObjects.empty(); }, 72 * 2), 0);
  ASSERT_EQ(marks.activeObjects.size(), 1u);
  SceneObject* mark = marks.activeObjects[0].Get();
  EXPECT_TRUE(mark->ActiveSelf());
  EXPECT_NEAR(mark->transform().Position().y, 0, 0.01f);
  // The mark's own up axis points straight down when it lies face up, hence the minus sign.
  EXPECT_NEAR(Vector3::Dot(-mark->transform().Up(), Vector3::Up()), 1, 1e-3f);
  EXPECT_FALSE(bomb->bombRenderer[0]->Enabled());
  ASSERT_GE(FramesUntil([&] { return !bomb->sceneObject().ActiveSelf(); }, 72 * 3), 0);
}

TEST_F(AI_BombTest, NoScorchMarkWithoutGroundBelow) {
  AI_Bomb* bomb = Throw({40, 10, 40});  // beyond the ground's edge, falling
  bomb->time = 0.3f;
  bomb->restTime = 0;
  // Far enough down for the falling bomb to stay above it: four seconds of free fall at 9.81 from
  // height 10 end near -68.
  bomb->deathPlane = -100;
  ASSERT_GE(FramesUntil([&] { return bomb->state == State::Explode; }, 72 * 3), 0);
  // The mark appears only some time after the state changes, so its absence means something only
  // after a wait.
  Frames(72);
  EXPECT_TRUE(pooler->poolItems[6].activeObjects.empty());
}

TEST_F(AI_BombTest, AFlyingBombStrikesPigeonsByItsSpeed) {
  struct Row {
    float speed;
    float share;  // of the recorded strength, or 0 for no strike
  };
  AI_Bomb* bomb = Throw({-8, 3, 8});
  const float cap = bomb->rebounceCap;
  // The rows fit a share of speed / (2 * cap), limited to 1, with no strike at velocityRebounce
  // itself. For a recorded strength of 4 they give 0, 2, 4 and 4.
  for (const Row& row : {Row{bomb->velocityRebounce, 0}, Row{cap, 0.5f}, Row{2 * cap, 1}, Row{3 * cap, 1}}) {
    hits.clear();
    RayHit* pigeon = Target({-8, 0.3f, -8}, "Pigeon", "pigeon");
    // State, strength and velocity are set again on each pass, so nothing the previous strike
    // changed carries over.
    bomb->state = State::Hit;
    bomb->recordedStrenght = 4;
    bomb->rigid->velocity = {row.speed, 0, 0};
    Collision contact;
    contact.collider = pigeon->sceneObject().GetComponent<SphereCollider>();
    // Called directly with no frame in between, so the bomb has exactly the row's speed. The real
    // bodies are about 16 units apart and do not touch.
    bomb->OnContactEnter(contact);
    if (row.share == 0) {
      EXPECT_TRUE(hits.empty()) << row.speed;
    } else {
      ASSERT_EQ(hits.size(), 1u) << row.speed;
      EXPECT_NEAR(pigeon->rayStrenght, 4 * row.share, 1e-4f) << row.speed;
      EXPECT_FALSE(pigeon->force);
    }
    SceneObject::Destroy(&pigeon->sceneObject());
    // Gives the destruction a frame to take effect before the next pass puts a target in the same
    // place.
    Frames(1);
  }
}

TEST_F(AI_BombTest, ABombOutsideThePlayVolumeGoesBackToItsPool) {
  // Igniting on hit keeps the fuse unlit, so an explosion cannot be what deactivates the bomb.
  AI_Bomb* bomb = Throw({40, 2, 40}, {}, true);
  ASSERT_GE(FramesUntil([&] { return !bomb->sceneObject().ActiveSelf(); }, 72 * 5), 0);
  EXPECT_EQ(bomb->state, State::Grabbed);
  // Being inactive is not enough: the pool must also have dropped the bomb from its list of
  // objects in use.
  for (const Ref<SceneObject>& out : pooler->poolItems[2].activeObjects) EXPECT_NE(out.Get(), &bomb->sceneObject());
}

}  // namespace
}  // namespace peck

