// The enemies' test level as scene data: the walkable surface and walls, the loop, and the per-enemy and
// grandma pieces it places, wired and running.
#include <gtest/gtest.h>

#include "ai/AI_Info.h"
#include "ai/AI_Methods.h"
#include "ai/AI_PathManager.h"
#include "ai/AI_Target.h"
#include "ai/AiLevel.h"
#include "ai/FrontHit.h"
#include "grandma/GrandmaHead.h"

namespace peck {
namespace {

using test::AiLevel;

TEST_F(AiLevel, SurfaceIsCutByTheWallsAndTheLoopLiesOnIt) {
  Navigation& nav = world.Service<Navigation>();
  NavMeshHit hit;
  // SamplePosition looks for surface within 0.3 m of the point, so the point must lie deeper than
  // that inside the wall for the answer to be false.
  EXPECT_FALSE(nav.SamplePosition({0, 0, 8}, hit, 0.3f, kNavAllAreas)) << "no surface inside the north wall";
  // Raycast returns true when something stops the ray. Both rays span z 5 to 11, and only x
  // differs, so the wall alone can explain the different answers.
  EXPECT_TRUE(nav.Raycast({0, 0, 5}, {0, 0, 11}, kNavAllAreas, hit)) << "the wall cuts a surface ray";
  EXPECT_FALSE(nav.Raycast({-6, 0, 5}, {-6, 0, 11}, kNavAllAreas, hit)) << "beside the wall the way is open";
  for (const Ref<SceneObject>& wp : AI_PathManager::Instance()->paths[0].wayPoints) {
    // The reference is checked with ASSERT because the next line dereferences it, and an empty
    // entry would crash the test instead of failing it.
    ASSERT_TRUE(wp);
    EXPECT_TRUE(nav.SamplePosition(wp->transform().Position(), hit, 0.2f, kNavAllAreas)) << wp->Name();
  }
}

TEST_F(AiLevel, WatcherSensesOthersButNotItselfAndRemembersWhatStandsInFront) {
  SceneObject* watcher = Find("Watcher");
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(watcher->GetComponent<AI_Info>()->hp, 3);
  auto* sensor = watcher->transform().Find("Awareness")->sceneObject().GetComponent<AI_Target>();
  auto* front = watcher->transform().Find("Front")->sceneObject().GetComponent<FrontHit>();
  ASSERT_NE(sensor, nullptr);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(sensor->toAvoid.Get(), watcher);
  EXPECT_TRUE(front->record);

  RayHit* other = Target({-10, 0.3f, 16}, "Pigeon", "Other");
  other->sceneObject().SetTag("pigeon");
  // Frames have to run after each move before the sensors are read, because they notice bodies
  // while the world advances and not when a position is set.
  Frames(2);
  EXPECT_TRUE(sensor->targetElements[1].elements.empty());
  other->transform().SetPosition({-10, 0.3f, 12});  // 2 m ahead: inside the awareness, not in front
  Frames(2);
  ASSERT_EQ(sensor->targetElements[1].elements.size(), 1u);
  EXPECT_EQ(sensor->targetElements[1].elements[0].Get(), &other->sceneObject());
  EXPECT_FALSE(front->recordedTarget);
  // Seen in the watcher's cone; turned away, still sensed but not seen.
  EXPECT_TRUE(AI_Methods::ConeVisibility(&other->sceneObject(), 120, watcher));
  watcher->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  Frames(2);
  EXPECT_FALSE(AI_Methods::ConeVisibility(&other->sceneObject(), 120, watcher));
  watcher->transform().SetRotation(Quaternion::Identity());
  // Now 0.8 m ahead instead of 2 m, which brings the body into the front volume as well as the
  // awareness.
  other->transform().SetPosition({-10, 0.3f, 10.8f});
  Frames(2);
  EXPECT_EQ(front->recordedTarget.Get(), &other->sceneObject());
  EXPECT_TRUE(hits.empty()) << "remembering hits nothing";
}

TEST_F(AiLevel, GrandmaLooksAheadWithoutAPlayerAndFollowsATargetInFrontOfHer) {
  auto* head = Find("Grandma")->GetComponent<GrandmaHead>();
  ASSERT_NE(head, nullptr);
  Frames(5);
  EXPECT_EQ(head->target.Get(), head->dummyTarget.Get());
  SceneObject* visitor = SceneObject::Create("Visitor");
  visitor->transform().SetPosition({3, 1, 10});
  head->mainTarget = visitor;
  // 200 frames at 1/60 s are about 3.3 s, which gives the neck time to stretch fully before its
  // length is measured.
  Frames(200);
  EXPECT_EQ(head->target.Get(), visitor);
  const Vector3 root = head->bezierRoot->transform().Position();
  // The head sits headHeight above the point being measured, so that offset is taken off first;
  // otherwise the distance to the root would not equal maxDistance.
  const Vector3 tip = head->bezierHead->transform().Position() - Vector3(0, head->headHeight, 0);
  EXPECT_NEAR(Vector3::Distance(root, tip), head->maxDistance, 1e-2f);
  // Only the second vector is normalized, so the result is the neck's reach towards the visitor in
  // metres. 1.1 is therefore a length and not a cosine.
  EXPECT_GT(Vector3::Dot(tip - root, (visitor->transform().Position() - root).Normalized()), 1.1f);
  visitor->transform().SetPosition({0, 1, 25});  // behind her
  Frames(1);
  EXPECT_EQ(head->target.Get(), head->dummyTarget.Get());
}

}  // namespace
}  // namespace peck
