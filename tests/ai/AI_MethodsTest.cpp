// The shared actions on the enemies' test level: walking, way-point loops, sight, hits, blasts, the flash.
#include "ai/AI_Methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/AI_PathManager.h"
#include "ai/AiLevel.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/animation/Animator.h"
#include "platform/assets/ValueCurve.h"
#include "platform/navigation/Navigation.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"

namespace peck {
namespace {

using test::AiLevel;

float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// ---- Walking ----

TEST_F(AiLevel, AgentSentToAPointWalksThereOverTheSurfaceAndReportsArrival) {
  NavMeshAgent* agent = Walker({-6, 0, -6});
  Frames(1);
  ASSERT_TRUE(agent->isOnNavMesh());
  agent->updateRotation = false;
  agent->isStopped = true;

  const Vector3 goal{6, 0, -6};
  ASSERT_TRUE(AI_Methods::MoveTo(goal, agent));
  EXPECT_TRUE(agent->updateRotation);
  EXPECT_FALSE(agent->isStopped);
  EXPECT_FALSE(AI_Methods::HasReached(agent, 1));

  // The agent walks: its distance to the goal shrinks frame by frame, at no more than its speed.
  SceneObject& o = agent->sceneObject();
  float last = Flat(o.transform().Position(), goal);
  int frames = 0;
  while (!AI_Methods::HasReached(agent, 1) && frames < 600) {
    Frames(1);
    ++frames;
    const float now = Flat(o.transform().Position(), goal);
    EXPECT_LE(last - now, agent->speed * kDt + 1e-3f) << "frame " << frames;
    last = now;
  }
  ASSERT_LT(frames, 600) << "never arrived";
  EXPECT_GT(frames, static_cast<int>(12 / agent->speed / kDt) - 5) << "arrived faster than it can walk";
  EXPECT_LT(Flat(o.transform().Position(), goal), agent->stoppingDistance + 0.05f);
  // A wider multiplicator counts the agent as arrived earlier; 0 never does.
  EXPECT_FALSE(AI_Methods::HasReached(agent, 0));

  AI_Methods::StopWalk(agent);
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FALSE(agent->updateRotation);
}

TEST_F(AiLevel, AgentOffTheSurfaceIgnoresEveryWalkingCall) {
  NavMeshAgent* agent = Walker({0, 20, 0}, "Flying");
  Frames(1);
  ASSERT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(AI_Methods::MoveTo({5, 0, 0}, agent));
  EXPECT_FALSE(AI_Methods::HasReached(agent, 100));
  AI_Methods::StopWalk(agent);
  EXPECT_FALSE(agent->isStopped);
  EXPECT_TRUE(agent->updateRotation);
  EXPECT_FALSE(AI_Methods::MoveTo({5, 0, 0}, nullptr));
}

TEST_F(AiLevel, RandomPositionsLieOnTheSurfaceNearTheRootAndAwayFromTheWalker) {
  SceneObject* root = SceneObject::Create("Root");
  root->transform().SetPosition({-5, 0, 0});
  SceneObject* own = SceneObject::Create("Own");
  own->transform().SetPosition({-5, 0, 0});
  for (int i = 0; i < 50; ++i) {
    const Vector3 p = AI_Methods::GetRandomPosition(root, own, 3, 1, kNavAllAreas);
    ASSERT_FALSE(AI_Methods::V3NaNInfTest(p));
    EXPECT_NEAR(p.y, 0, 0.2f);
    // A point nearer than the minimum is pushed out by the minimum along both axes.
    EXPECT_GE(Flat(p, own->transform().Position()), 1 - 1e-3f) << i;
    const Vector3 q = AI_Methods::GetRandomPositionSimple(own, 2, kNavAllAreas);
    EXPECT_LE(Flat(q, own->transform().Position()), 2 + 0.1f);
  }
  // Far off the surface nothing is found: the simple form falls back to the walker's own position.
  own->transform().SetPosition({100, 0, 100});
  EXPECT_EQ(AI_Methods::GetRandomPositionSimple(own, 2, kNavAllAreas), Vector3(100, 0, 100));
  EXPECT_TRUE(AI_Methods::V3NaNInfTest(AI_Methods::GetRandomPosition(own, own, 2, 0, kNavAllAreas)));
}

TEST_F(AiLevel, CircleWalkCarriesTheTargetRoundThePivotAndWalksToIt) {
  NavMeshAgent* agent = Walker({-4, 0, 0});
  Frames(1);
  SceneObject* own = &agent->sceneObject();
  SceneObject* pivot = SceneObject::Create("Pivot", own);
  SceneObject* target = SceneObject::Create("Target", own);
  int direction = 0;
  AI_Methods::SetCircleWalk(target, pivot, own, 3, 1, direction);
  EXPECT_TRUE(direction == 1 || direction == -1);
  EXPECT_EQ(pivot->Parent(), nullptr);
  EXPECT_EQ(target->Parent(), pivot);
  const Vector3 c = pivot->transform().Position();
  EXPECT_NEAR(c.x, -1, 0.5f + 1e-4f);
  EXPECT_NEAR(c.z, 0, 1e-5f);
  const float r = Vector3::Distance(c, target->transform().Position());

  AI_Methods::DoCircleWalk(pivot, target, 90, direction, 2, agent);
  // A quarter turn about the pivot: the target keeps its radius and sits beside the pivot on z.
  const Vector3 t = target->transform().Position();
  EXPECT_NEAR(Vector3::Distance(c, t), r, 1e-4f);
  EXPECT_NEAR(std::fabs(t.z - c.z), r, 1e-3f);
  EXPECT_LT(Flat(agent->destination(), t), 0.1f);
  EXPECT_FALSE(agent->isStopped);
}

// ---- Way-point loops ----

TEST_F(AiLevel, WayPointLoopIsWalkedInOrderAndWraps) {
  AI_PathManager* paths = AI_PathManager::Instance();
  ASSERT_NE(paths, nullptr);
  ASSERT_EQ(paths->paths.size(), 1u);
  const std::vector<Ref<SceneObject>>& loop = paths->paths[0].wayPoints;
  ASSERT_EQ(loop.size(), 4u);

  NavMeshAgent* agent = Walker({-9, 0, -9.5f});
  Frames(1);
  SceneObject* own = &agent->sceneObject();
  int indexA = AI_Methods::GetNearestWaypoint(loop, own);
  ASSERT_EQ(indexA, 0);
  int indexB = -1;
  bool direction = false;
  // Point 3 (8 m away) is nearer than point 1 (19 m): the walk starts toward it, as the goal `indexA`.
  AI_Methods::GetDirection(loop, indexA, indexB, own, direction);
  EXPECT_TRUE(direction);
  EXPECT_EQ(indexA, 3);
  EXPECT_EQ(indexB, 0);

  // A goal `indexA` climbs the loop one point per arrival, wrapping from 3 to 0.
  std::vector<int> goals{indexA};
  AI_Methods::MoveTo(AI_Methods::WalkDirection(direction, loop, indexA, indexB), agent);
  for (int frame = 0; frame < 3000 && goals.size() < 6; ++frame) {
    Frames(1);
    const int before = indexA;
    AI_Methods::PathCheck(loop, indexA, indexB, direction, own, agent);
    EXPECT_EQ(indexB, (indexA + 2) % 4);
    if (indexA != before) {
      goals.push_back(indexA);
      AI_Methods::MoveTo(AI_Methods::WalkDirection(direction, loop, indexA, indexB), agent);
    }
  }
  EXPECT_EQ(goals, (std::vector<int>{3, 0, 1, 2, 3, 0}));
}

TEST(WayPointIndexTest, NeighbourChoiceAndStretchArithmetic) {
  World world;
  std::vector<Ref<SceneObject>> loop;
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)}) {
    SceneObject* w = SceneObject::Create("WP");
    w->transform().SetPosition(p);
    loop.emplace_back(w);
  }
  SceneObject* own = SceneObject::Create("Own");
  struct Case {
    Vector3 at;
    int start;
    bool direction;
    int indexA, indexB;
  };
  const Case cases[] = {
      {{5, 0, 0}, 0, false, 0, 1},    // point 1 (5 m) is nearer than point 3 (11.2 m): walk up to indexB
      {{0, 0, 5}, 0, true, 3, 0},     // point 3 is nearer: walk down, goal indexA
      {{5, 0, 5}, 0, true, 3, 0},     // equal distances go down
      {{0, 0, 0}, 3, false, 3, 0},    // from point 3 the upper neighbour 0 wraps
  };
  for (const Case& c : cases) {
    own->transform().SetPosition(c.at);
    int a = c.start, b = -1;
    bool dir = !c.direction;
    AI_Methods::GetDirection(loop, a, b, own, dir);
    EXPECT_EQ(dir, c.direction) << c.at.x << "," << c.at.z;
    EXPECT_EQ(a, c.indexA) << c.at.x << "," << c.at.z;
    EXPECT_EQ(b, c.indexB) << c.at.x << "," << c.at.z;
  }
  EXPECT_EQ(AI_Methods::GetNearestWaypoint({}, own), -1);
  own->transform().SetPosition({5, 0, 0});  // 0 and 1 are equally near: the first wins
  EXPECT_EQ(AI_Methods::GetNearestWaypoint(loop, own), 0);
  EXPECT_EQ(AI_Methods::WalkDirection(true, loop, 2, 1), Vector3(10, 0, 10));
  EXPECT_EQ(AI_Methods::WalkDirection(false, loop, 2, 1), Vector3(10, 0, 0));
  EXPECT_EQ(AI_Methods::NextInRange(3, 1, 4), 0);
  EXPECT_EQ(AI_Methods::NextInRange(0, -1, 4), 3);
}

TEST_F(AiLevel, PathCheckOnAThreePointLoopWrapsTheReachedGoal) {
  std::vector<Ref<SceneObject>> loop;
  for (Vector3 p : {Vector3(-6, 0, -6), Vector3(6, 0, -6), Vector3(0, 0, 4)}) {
    SceneObject* w = SceneObject::Create("WP");
    w->transform().SetPosition(p);
    loop.emplace_back(w);
  }
  NavMeshAgent* agent = Walker({0, 0, 3.5f});
  Frames(1);
  ASSERT_TRUE(AI_Methods::MoveTo({0, 0, 4}, agent));
  ASSERT_GE(FramesUntil([&] { return AI_Methods::HasReached(agent, 1); }, 300), 0);
  int indexA = 2, indexB = 0;
  AI_Methods::PathCheck(loop, indexA, indexB, true, &agent->sceneObject(), agent);
  EXPECT_EQ(indexA, 0);
  EXPECT_EQ(indexB, 1);
  // Going down from indexB 0 wraps to 2, and indexA stays two points ahead of it.
  indexA = 2;
  indexB = 0;
  AI_Methods::PathCheck(loop, indexA, indexB, false, &agent->sceneObject(), agent);
  EXPECT_EQ(indexB, 2);
  EXPECT_EQ(indexA, 1);
}

TEST_F(AiLevel, RunnerPicksTheWayPointAwayFromTheThreatWhileWalking) {
  std::vector<Ref<SceneObject>> loop;
  for (Vector3 p : {Vector3(-8, 0, 0), Vector3(8, 0, 0)}) {
    SceneObject* w = SceneObject::Create("WP");
    w->transform().SetPosition(p);
    loop.emplace_back(w);
  }
  NavMeshAgent* agent = Walker({0, 0, 0});
  SceneObject* threat = SceneObject::Create("Threat");
  threat->transform().SetPosition({-3, 0, 1});
  Frames(1);
  SceneObject* own = &agent->sceneObject();
  ASSERT_TRUE(AI_Methods::MoveTo({0, 0, -8}, agent));
  Frames(2);
  ASSERT_GT(agent->remainingDistance(), agent->stoppingDistance);
  // The threat is west: point 1 (east) lies further from its bearing, point 0 (west) nearer.
  EXPECT_FALSE(AI_Methods::RunDirectionCheck(threat, loop, own, 0, 1, true, agent));
  EXPECT_TRUE(AI_Methods::RunDirectionCheck(threat, loop, own, 1, 0, false, agent));
  // Once arrived, the direction stays as it was.
  ASSERT_GE(FramesUntil([&] { return AI_Methods::HasReached(agent, 1); }, 600), 0);
  EXPECT_TRUE(AI_Methods::RunDirectionCheck(threat, loop, own, 0, 1, true, agent));
}

// ---- Sight and choice ----

TEST(ConeVisibilityTest, SeesStrictlyInsideHalfTheFieldOfView) {
  World world;
  SceneObject* own = SceneObject::Create("Own");
  own->transform().SetPosition({1, 0, 1});
  own->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
  SceneObject* target = SceneObject::Create("Target");
  struct Case {
    float degreesOff;  // from the forward axis, turning toward +z
    float fov;
    bool seen;
  };
  const Case cases[] = {{0, 90, true}, {44, 90, true}, {46, 90, false}, {89, 180, true},
                        {91, 180, false}, {180, 359, false}, {10, 0, false}};
  for (const Case& c : cases) {
    const float r = c.degreesOff * Mathf::Deg2Rad;
    target->transform().SetPosition(Vector3(1, 0, 1) + Vector3(std::cos(r), 0, -std::sin(r)) * 5);
    EXPECT_EQ(AI_Methods::ConeVisibility(target, c.fov, own), c.seen) << c.degreesOff << " in " << c.fov;
  }
  EXPECT_FALSE(AI_Methods::ConeVisibility(nullptr, 360, own));
  // The cone a brain tests its whole list against agrees with the angle, away from the cone's very edge.
  RandomGenerator random(3);
  for (int i = 0; i < 2000; ++i) {
    const Vector3 forward = random.OnUnitSphere(), toward = random.OnUnitSphere() * random.Range(0.01f, 20.0f);
    const float fov = random.Range(-10.0f, 380.0f);
    const float angle = Vector3::Angle(forward, toward);
    if (std::fabs(angle - fov / 2) < 1e-2f) continue;
    EXPECT_EQ(AI_Methods::Cone(forward, fov).Holds(toward), angle < fov / 2) << angle << " in " << fov;
  }
  EXPECT_TRUE(AI_Methods::Cone(Vector3::Forward(), 10).Holds({}));
}

TEST(NearestChoiceTest, NearestWithinTheLimitAndTheEarlierOfEquals) {
  World world;
  auto at = [](Vector3 p) {
    SceneObject* o = SceneObject::Create("O");
    o->transform().SetPosition(p);
    return o;
  };
  SceneObject* a = at({3, 0, 0});
  SceneObject* b = at({0, 0, 3});
  SceneObject* c = at({1, 0, 0});
  SceneObject* gone = at({0.5f, 0, 0});
  std::vector<Ref<SceneObject>> list{a, b, gone, c};
  SceneObject::Destroy(gone);
  world.Frame(0.01f);
  EXPECT_EQ(AI_Methods::GetNearestObject({}, list, 10), c);
  EXPECT_EQ(AI_Methods::GetNearestObject({}, list, 1), nullptr) << "strictly nearer than the limit";
  EXPECT_EQ(AI_Methods::GetNearestObject({}, list, 0), nullptr);
  EXPECT_EQ(AI_Methods::GetNearestObject({}, {}, 10), nullptr);
  list = {a, b};
  EXPECT_EQ(AI_Methods::GetNearestObject({}, list, 10), a);

  std::vector<Item::RadialSlot> slots(2);
  slots[0].slot = b;
  slots[1].slot = c;
  EXPECT_EQ(AI_Methods::GetNearestRadialSlot({}, slots, 10), &slots[1]);
  EXPECT_EQ(AI_Methods::GetNearestRadialSlot({}, slots, 0.5f), nullptr);
}

TEST(RollsTest, DiceTimerAndEveryRollOfThePercent) {
  World world;
  int zeroWins = 0;
  for (int i = 0; i < 2000; ++i) {
    zeroWins += AI_Methods::Dice(0);
    EXPECT_TRUE(AI_Methods::Dice(99));
  }
  EXPECT_GT(zeroWins, 5);  // a roll of 0 wins, about once in a hundred
  EXPECT_LT(zeroWins, 50);
  float counter = 0;
  EXPECT_FALSE(AI_Methods::Timer(0.5f, counter, 1));
  EXPECT_TRUE(AI_Methods::Timer(0.5f, counter, 1));
  EXPECT_EQ(counter, 1.0f);
}

TEST_F(AiLevel, EscapeAimsAwayFromTheThreatAndTurnsAsideAtAnEdge) {
  SceneObject* own = SceneObject::Create("Own");
  SceneObject* rotator = SceneObject::Create("Rotator", own);
  SceneObject* marker = SceneObject::Create("Marker", rotator);
  marker->transform().SetLocalPosition({0, 0, 1});
  SceneObject* threat = SceneObject::Create("Threat");

  // Open ground ahead: the rotator points straight away (time 0 on a still sine) and the path is open.
  own->transform().SetPosition({0, 0, -10});
  threat->transform().SetPosition({0, 0, -12});
  EXPECT_FALSE(AI_Methods::EscapeDirection(threat, own, rotator, marker, 0, 0, 3, 1));
  EXPECT_LT(Vector3::Distance(rotator->transform().Forward(), {0, 0, 1}), 1e-4f);

  // The east wall 1.5 m ahead cuts the far test: turned 85 degrees further (toward -z), the near test is open.
  own->transform().SetPosition({10.5f, 0, 0});
  threat->transform().SetPosition({8, 0, 0});
  EXPECT_FALSE(AI_Methods::EscapeDirection(threat, own, rotator, marker, 0, 0, 3, 1));
  const Vector3 f = rotator->transform().Forward();
  EXPECT_NEAR(Vector3::Angle(f, {1, 0, 0}), 85, 0.1f);
  EXPECT_GT(f.z, 0);
  // In a corner of the ground both tests run off the surface.
  own->transform().SetPosition({19, 0, -19.5f});
  threat->transform().SetPosition({19, 0, -15});
  EXPECT_TRUE(AI_Methods::EscapeDirection(threat, own, rotator, marker, 0, 0, 3, 3));
}

// ---- Turning ----

TEST(TurningTest, LookAtTargetTurnsAFractionAndReturnStraightRightsATumbledBody) {
  World world;
  world.Frame(0.1f);  // frame time 0.1 s for the steps below
  SceneObject* own = SceneObject::Create("Own");
  SceneObject* target = SceneObject::Create("Target");
  target->transform().SetPosition({5, 0, 0});
  AI_Methods::LookAtTarget(target, own, 5);  // half-way: 45 of 90 degrees
  EXPECT_NEAR(Quaternion::Angle(own->transform().Rotation(), Quaternion::Identity()), 45, 0.1f);
  target->transform().SetPosition({0, 0, 0});  // on the body itself: no turn
  AI_Methods::LookAtTarget(target, own, 5);
  EXPECT_NEAR(Quaternion::Angle(own->transform().Rotation(), Quaternion::Identity()), 45, 0.1f);

  // Upright with a yaw, at a real frame rate: true at once, and the yaw it had is restored exactly.
  world.Frame(1.0f / 72);
  own->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  EXPECT_TRUE(AI_Methods::ReturnStraight(own, 1, {0, 0.5f, 0}));
  EXPECT_LT(Quaternion::Angle(own->transform().Rotation(), Quaternion::Euler(0, 30, 0)), 1e-2f);

  // Tipped over on its side about a centre 0.5 m up: it rights itself over frames, pivoting on that centre.
  own->transform().SetPosition({0, 0, 0});
  own->transform().SetRotation(Quaternion::Euler(0, 0, 90));
  const Vector3 centre{0, 0.5f, 0};
  int frames = 0;
  while (!AI_Methods::ReturnStraight(own, 5, centre) && frames < 100) ++frames;
  EXPECT_GT(frames, 3);
  EXPECT_LT(frames, 100);
  EXPECT_LT(Quaternion::Angle(own->transform().Rotation(), Quaternion::Identity()), 1e-3f);
  // The origin swung about the centre but stays as far from it as it started.
  EXPECT_NEAR(Vector3::Distance(own->transform().Position(), centre), 0.5f, 1e-3f);
}

// ---- Animation ----

TEST(AnimationTriggerTest, LeavesOnlyTheNamedTriggerPendingAndOtherKindsAlone) {
  World world;
  AnimatorController controller;
  controller.parameters = {{"walk", AnimatorControllerParameterType::Trigger},
                           {"hit", AnimatorControllerParameterType::Trigger},
                           {"fly", AnimatorControllerParameterType::Bool}};
  controller.states = {{"Idle"}};
  auto* anim = SceneObject::Create("Pigeon")->AddComponent<Animator>();
  anim->controller = &controller;
  anim->SetTrigger("walk");
  anim->SetBool("fly", true);
  AI_Methods::AnimationTrigger("hit", anim);
  EXPECT_FALSE(anim->IsTriggerSet("walk"));
  EXPECT_TRUE(anim->IsTriggerSet("hit"));
  EXPECT_TRUE(anim->GetBool("fly"));
  AI_Methods::AnimationTrigger("fly", anim);  // not a trigger: every trigger is still reset
  EXPECT_FALSE(anim->IsTriggerSet("hit"));
  EXPECT_TRUE(AI_Methods::IsAnimating(anim, "Idle"));
  EXPECT_FALSE(AI_Methods::IsAnimating(anim, "Walk"));
}

// ---- The flash ----

TEST(ShaderFlashTest, FlashesTheBodyAndSizesTheSparkUntilItsTimeRunsOut) {
  World world;
  SceneObject* body = SceneObject::Create("Body");
  auto* first = body->AddComponent<MeshRenderer>();
  auto* second = SceneObject::Create("Wing", body)->AddComponent<MeshRenderer>();
  first->SetSharedMaterial(std::make_shared<Material>("peck/pigeon"));
  first->material();  // the body's own copy, which the other parts share
  second->SetSharedMaterial(first->MaterialHandle(0));  // the body's parts share one material
  auto* spark = SceneObject::Create("Spark", body)->AddComponent<MeshRenderer>();
  spark->SetSharedMaterial(std::make_shared<Material>("peck/spark"));
  spark->SetEnabled(false);
  std::vector<Ref<Renderer>> renderers{first, second};
  Material* shared = first->sharedMaterial();
  world.Frame(0.03f);  // the flash starts inside a frame of 0.03 s

  Routine flash = first->StartRoutine(AI_Methods::ShaderFlash(0.1f, renderers, spark, 1));
  EXPECT_EQ(shared->GetInt("_flash"), 1);
  EXPECT_EQ(second->sharedMaterial()->GetInt("_flash"), 1);
  EXPECT_TRUE(spark->Enabled());
  EXPECT_FLOAT_EQ(spark->material()->GetFloat("_size"), 2.5f);
  int frames = 0;
  while (flash.IsRunning() && frames < 100) {
    world.Frame(0.03f);
    ++frames;
  }
  // 0.1 s: the starting frame's 0.03 s and three more run it out; the next frame switches it off.
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(shared->GetInt("_flash"), 0);
  EXPECT_FALSE(spark->Enabled());

  // No time at all: on and off within the first step; no spark is fine.
  Routine instant = first->StartRoutine(AI_Methods::ShaderFlash(0, renderers, nullptr, 0));
  EXPECT_FALSE(instant.IsRunning());
  EXPECT_EQ(shared->GetInt("_flash"), 0);

  // Stopping the owner's routines ends it early, still lit.
  first->StartRoutine(AI_Methods::ShaderFlash(5, renderers, spark, 0));
  first->StopAllRoutines();
  world.Frame(0.03f);
  EXPECT_EQ(shared->GetInt("_flash"), 1);
  EXPECT_FLOAT_EQ(spark->material()->GetFloat("_size"), 5);
}

// ---- Hits ----

TEST_F(AiLevel, HitTargetFillsTheActorsRecordAndInvokesItsHook) {
  RayHit* record = Target({3, 0.3f, 4}, "Pigeon", "Actor");
  SceneObject* own = SceneObject::Create("Attacker");
  own->transform().SetPosition({0, 0.3f, 0});
  AI_Methods::HitTarget(&record->sceneObject(), 7, own, 2);
  ASSERT_EQ(hits, (std::vector<std::string>{"Actor"}));
  EXPECT_EQ(record->caller.Get(), own);
  EXPECT_EQ(record->callerPosition, Vector3(0, 0.3f, 0));
  EXPECT_EQ(record->rayInfo.point, Vector3(3, 0.3f, 4));
  EXPECT_LT(Vector3::Distance(record->rayInfo.normal, {0.6f, 0, 0.8f}), 1e-5f);
  EXPECT_EQ(record->rayInfo.distance, 0);
  EXPECT_EQ(record->rayInfo.collider.Get(), nullptr);
  EXPECT_FLOAT_EQ(record->rayStrenght, 7);
  EXPECT_EQ(record->damage, 2);
  EXPECT_TRUE(record->isAttack);
  EXPECT_FALSE(record->force);
  EXPECT_FALSE(record->isPick);

  // Switched off, or without a record: nothing is delivered.
  hits.clear();
  record->sceneObject().SetActive(false);
  AI_Methods::HitTarget(&record->sceneObject(), 7, own, 2);
  AI_Methods::HitTarget(own, 7, own, 2);
  AI_Methods::HitTarget(nullptr, 7, own, 2);
  EXPECT_TRUE(hits.empty());
}

TEST_F(AiLevel, GotHitLaunchesTheBodyAlongTheHitAndUpward) {
  SceneObject* o = SceneObject::Create("Pigeon");
  o->transform().SetPosition({0, 0.5f, 0});
  auto* rigid = o->AddComponent<Rigidbody>();
  o->AddComponent<SphereCollider>()->radius = 0.3f;
  RayHit* record = o->AddComponent<RayHit>();
  SceneObject* caller = SceneObject::Create("Caller");
  caller->transform().SetPosition({-3, 0.5f, -4});
  Frames(1);

  // Along the hit direction, whatever its height, and up by vertical × strength.
  record->SetRayHit(caller, RaycastHit{}, 2, true, false, 1, false);
  record->rayInfo.point = {0, 3, 0};
  AI_Methods::GotHit(record, rigid, 0.5f);
  const Vector3 d = (Vector3(0, 3, 0) - Vector3(-3, 0.5f, -4)).Normalized();
  EXPECT_LT(Vector3::Distance(rigid->velocity, Vector3(d.x, 0.5f, d.z) * 2), 1e-5f);
  // The empty normal was repaired in the record: from the caller to the body.
  const Vector3 fromCaller = (o->transform().Position() - caller->transform().Position()).Normalized();
  EXPECT_LT(Vector3::Distance(record->rayInfo.normal, fromCaller), 1e-5f);
  Frames(3);
  EXPECT_GT(o->transform().Position().x, 0.05f) << "the body flies off along the hit";

  // A point at the caller's own position: straight up; a normal that is set stays.
  record->rayInfo.point = record->callerPosition;
  record->rayInfo.normal = {0, 1, 0};
  AI_Methods::GotHit(record, rigid, 0.5f);
  EXPECT_EQ(rigid->velocity, Vector3(0, 1, 0));
  EXPECT_EQ(record->rayInfo.normal, Vector3(0, 1, 0));
}

// ---- Blasts ----

class ExplosionTest : public AiLevel {
 protected:
  void SetUp() override {
    AiLevel::SetUp();
    near = Target({2, 0.3f, 5}, "Pigeon", "Near");
    shielded = Target({0, 0.3f, 11}, "Pigeon", "Shielded");  // behind the north wall
    edge = Target({-7.2f, 0.3f, 5}, "Pigeon", "Edge");       // its ball reaches just inside the radius
    Target({1, 0.3f, 4}, "Item", "OtherLayer");
    Target({0, 0.3f, -5}, "Pigeon", "Far");
    bomb = SceneObject::Create("Bomb");
    Frames(1);
  }
  void Blast(float radius = 7) {
    AI_Methods::Explosion(bomb, {0, 0.5f, 5}, radius, 10, LayerMask::Of({Layer("Pigeon")}),
                          LayerMask::Of({Layer("Walls"), Layer("Ground")}), decay, 3, 1);
  }
  ValueCurve decay = ValueCurve::Linear(0, 1, 1, 0.5f);  // full strength at the centre, half at the edge
  RayHit *near = nullptr, *shielded = nullptr, *edge = nullptr;
  SceneObject* bomb = nullptr;
};

TEST_F(ExplosionTest, StrikesWhatIsInsideAndUnshieldedWithAForcedFallingOffHit) {
  Blast();
  std::sort(hits.begin(), hits.end());
  EXPECT_EQ(hits, (std::vector<std::string>{"Edge", "Near"}));

  const float d = Vector3::Distance({0, 0.5f, 5}, {2, 0.3f, 5});
  EXPECT_NEAR(near->rayStrenght, 10 * decay.Evaluate(d / 7), 1e-4f);
  EXPECT_EQ(near->caller.Get(), bomb);
  EXPECT_TRUE(near->isAttack);
  EXPECT_TRUE(near->force);
  EXPECT_FALSE(near->isPick);
  EXPECT_EQ(near->damage, 3);
  EXPECT_EQ(near->rayInfo.point, Vector3(2, 0.3f, 5));
  // The normal points from the blast to the target raised by the vertical offset and 2 m.
  EXPECT_LT(Vector3::Distance(near->rayInfo.normal, (Vector3(2, 3.3f, 5) - Vector3(0, 0.5f, 5)).Normalized()),
            1e-5f);
  EXPECT_FLOAT_EQ(edge->rayStrenght, 5) << "beyond the radius the fall-off is taken at its end";
  EXPECT_EQ(shielded->rayStrenght, 0);
}

TEST_F(ExplosionTest, NothingOfTheMaskInRangeDoesNothingAndAZeroStrengthIsNoHit) {
  AI_Methods::Explosion(bomb, {0, 0.5f, -15}, 2, 10, LayerMask::Of({Layer("Pigeon")}), LayerMask{}, decay, 3, 0);
  EXPECT_TRUE(hits.empty());
  decay = ValueCurve::Linear(0, 0, 1, 0);
  Blast();
  EXPECT_TRUE(hits.empty());
}

TEST_F(ExplosionTest, APlayerCaughtInTheBlastFreezesTimeEvenWhenShielded) {
  SceneObject* player = SceneObject::Create("Player");
  player->SetTag("player");
  player->SetLayer(Layer("Pigeon"));
  player->transform().SetPosition({0, 0.3f, 12});  // behind the wall
  player->AddComponent<Rigidbody>()->isKinematic = true;
  player->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* hub = player->AddComponent<PlayerManager>();
  hub->mode = player->AddComponent<PlayerMode>();
  hub->mode->slowmoTime = 1;
  Frames(1);
  ASSERT_EQ(PlayerManager::Instance(), hub);
  ASSERT_EQ(Time::TimeScale(), 1);
  Blast(8);
  EXPECT_EQ(Time::TimeScale(), 0);
  EXPECT_EQ(std::count(hits.begin(), hits.end(), "Player"), 0);
}

// ---- Carrying and clean-up ----

TEST(CarryTest, GrabbedFoodHangsAtTheHoldPointAndDroppedFoodStaysWhereItIs) {
  World world;
  SceneObject* food = SceneObject::Create("Food");
  auto* item = food->AddComponent<Item>();
  item->rigid = food->AddComponent<Rigidbody>();
  item->coll = food->AddComponent<SphereCollider>();
  food->transform().SetPosition({4, 0, 4});
  SceneObject* pigeon = SceneObject::Create("Pigeon");
  SceneObject* beak = SceneObject::Create("Beak", pigeon);
  beak->transform().SetLocalPosition({0, 0.5f, 0.3f});
  pigeon->transform().SetRotation(Quaternion::Euler(0, 90, 0));

  AI_Methods::GrabItem(pigeon, food, beak);
  EXPECT_TRUE(item->isGrabbed);
  EXPECT_EQ(item->grabber.Get(), pigeon);
  EXPECT_TRUE(item->rigid->isKinematic);
  EXPECT_EQ(food->Parent(), beak);
  EXPECT_EQ(food->transform().LocalPosition(), Vector3{});
  EXPECT_EQ(food->transform().LocalRotation(), Quaternion::Identity());

  pigeon->transform().SetPosition({1, 0, 2});
  const Vector3 carried = food->transform().Position();
  AI_Methods::DropItem(food);
  EXPECT_FALSE(item->isGrabbed);
  EXPECT_FALSE(item->rigid->isKinematic);
  EXPECT_EQ(food->Parent(), nullptr);
  EXPECT_LT(Vector3::Distance(food->transform().Position(), carried), 1e-5f);
}

TEST(CarryTest, EnemiesGoBackToTheirPoolAndUnpooledOnesAreDestroyedWithAWarning) {
  World world;
  std::vector<std::string> warnings;
  Debug::SetCapture([&](long, LogLevel level, std::string_view m) {
    if (level == LogLevel::Warning) warnings.emplace_back(m);
  });
  SceneObject* original = SceneObject::Create("Enemy");
  original->AddComponent<PoolId>();
  SceneObject::Create("Carried", original);
  world.MarkTemplate(*original);
  ObjectPooler* pooler = SceneObject::Create("Pooler")->AddComponent<ObjectPooler>();
  ObjectPoolItem pool;
  pool.poolObject = original;
  pool.amount = 2;
  pooler->poolItems.push_back(pool);
  world.Frame(0.01f);
  SceneObject* enemy = pooler->GetPooledObject(pooler->poolItems[0]);
  enemy->SetActive(true);
  enemy->transform().SetPosition({3, 0, 0});
  SceneObject* egg = SceneObject::Create("EggShell");  // hung back under the enemy
  Transform* carriedT = enemy->transform().Find("Carried");  // the copy's own child, let go of
  ASSERT_NE(carriedT, nullptr);
  SceneObject* carried = &carriedT->sceneObject();
  carried->transform().SetLocalPosition({0, 1, 0});

  AI_Methods::EnemyDeactivate(enemy, 0, egg, carried);
  EXPECT_EQ(egg->Parent(), enemy);
  EXPECT_EQ(egg->transform().LocalPosition(), Vector3{});
  EXPECT_EQ(carried->Parent(), nullptr);
  EXPECT_EQ(carried->transform().Position(), Vector3(3, 1, 0));
  EXPECT_FALSE(enemy->ActiveSelf());
  EXPECT_TRUE(pooler->poolItems[0].activeObjects.empty());
  EXPECT_TRUE(warnings.empty());

  SceneObject* stray = SceneObject::Create("Stray");
  stray->AddComponent<PoolId>();
  Ref<SceneObject> strayRef = stray;
  AI_Methods::RemoveFromPool(stray, -1);
  EXPECT_FALSE(stray->ActiveSelf());
  world.Frame(0.01f);
  EXPECT_FALSE(strayRef);
  EXPECT_EQ(warnings, std::vector<std::string>{"ITEM NOT REGISTERED IN POOLER IS BEING DESTROYED"});
  Debug::SetCapture({});
}

}  // namespace
}  // namespace peck
