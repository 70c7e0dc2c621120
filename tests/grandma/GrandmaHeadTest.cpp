// The grandma's head: gaze choice, the head's reach, the middle point's gap, easing and sways.
#include "grandma/GrandmaHead.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/PlayerManager.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 60;

// A grandma at the origin facing +z, her neck starting 1 m up; the control points start at the neck.
class GrandmaHeadTest : public ::testing::Test {
 protected:
  // Every reference and number the head needs is filled in between BeginConstruction and
  // EndConstruction, so the first Frame of a test runs with the head fully wired. Tests change
  // single fields after that and before calling Frame.
  void SetUp() override {
    world.BeginConstruction();
    SceneObject* grandma = SceneObject::Create("Grandma");
    head = grandma->AddComponent<GrandmaHead>();
    head->grandmaBody = grandma;
    neck = SceneObject::Create("Neck", grandma);
    neck->transform().SetLocalPosition({0, 1, 0});
    head->neckRoot = neck;
    // The four points have no parent, so they move only as the head moves them. They start exactly
    // on the neck, and the easing test measures its first step from that position.
    for (Ref<SceneObject>* point : {&head->targetPoint, &head->bezierHead, &head->bezierRotator, &head->bezierRoot}) {
      SceneObject* o = SceneObject::Create("Point");
      o->transform().SetPosition({0, 1, 0});
      *point = o;
    }
    wanted = SceneObject::Create("Wanted");
    dummy = SceneObject::Create("Dummy");
    dummy->transform().SetPosition({0, 1, 3});
    head->dummyTarget = dummy;
    // These two bound how far the head reaches toward its target: 10 m is cut to 2, 0.2 m is
    // raised to 0.5, and 1.5 m stays as it is.
    head->maxDistance = 2;
    head->minDistance = 0.5f;
    head->headHeight = 0.25f;
    head->rootSpeed = head->headSpeed = head->rotatorSpeed = 0.1f;
    head->rotatorOffset = 0.5f;
    head->rotatorGap = 0.3f;
    world.EndConstruction();
  }
  void Frame() { world.Frame(kDt); }
  // Places the wanted target `degrees` off the grandma's forward axis (toward +x), `distance` from the neck.
  void Aim(float degrees, float distance) {
    // Zero degrees is +z and 90 degrees is +x, so Aim(90, 5) puts the target at about (5, 1, 0).
    // It stays level with the neck, which keeps the gaze horizontal.
    const float r = degrees * Mathf::Deg2Rad;
    wanted->transform().SetPosition(Vector3(0, 1, 0) + Vector3(std::sin(r), 0, std::cos(r)) * distance);
    head->mainTarget = wanted;
  }

  World world;
  GrandmaHead* head = nullptr;
  SceneObject* neck = nullptr;
  SceneObject* wanted = nullptr;
  SceneObject* dummy = nullptr;
};

TEST_F(GrandmaHeadTest, LooksAtTheWantedTargetOnlyStrictlyInsideTheFieldOfView) {
  EXPECT_EQ(head->fov, 180);
  struct Case {
    float degrees, fov;
    bool looks;
  };
  // The field of view is split evenly to both sides of the forward axis. With 90 degrees the limit
  // is 45, so 40 is looked at and 50 is not; with 180 the limit is 90, and a target exactly there
  // already counts as outside.
  for (const Case& c : {Case{0, 180, true}, Case{89, 180, true}, Case{90, 180, false}, Case{150, 180, false},
                        Case{40, 90, true}, Case{50, 90, false}}) {
    head->fov = c.fov;
    Aim(c.degrees, 5);
    Frame();
    EXPECT_EQ(head->target.Get(), c.looks ? wanted : dummy) << c.degrees << " in " << c.fov;
  }
  // Having no wanted target at all also leaves the head looking at the dummy.
  head->mainTarget.Reset();
  Frame();
  EXPECT_EQ(head->target.Get(), dummy);
}

TEST_F(GrandmaHeadTest, HeadTargetPointKeepsBetweenTheDistancesAlongTheGazeRaisedByTheHeadHeight) {
  struct Case {
    float distance, reach;
  };
  for (const Case& c : {Case{10, 2}, Case{1.5f, 1.5f}, Case{0.2f, 0.5f}}) {
    Aim(0, c.distance);
    Frame();
    const Vector3 root = head->bezierRoot->transform().Position();
    EXPECT_LT(Vector3::Distance(root, {0, 1, 0}), 1e-4f) << "the root sits on the neck";
    // For the 10 m case with the gaze along +z this gives (0, 1.25, 2): 2 m of reach from the neck
    // plus the 0.25 m of head height.
    const Vector3 expected = root + head->rootDirection * c.reach + Vector3(0, 0.25f, 0);
    EXPECT_LT(Vector3::Distance(head->targetPoint->transform().Position(), expected), 1e-4f) << c.distance;
    // The stored distance is the real one, before the limits are applied: it is 10 where the reach
    // is 2.
    EXPECT_NEAR(head->rootDistance, c.distance, 1e-3f);
  }
}

TEST_F(GrandmaHeadTest, ControlPointsEaseTowardTheirGoalsAndTheMiddlePointKeepsItsGap) {
  head->rootVerticalOffset = 0.2f;
  head->rotatorOffset = 0.1f;  // the middle point trails close enough behind the head for the gap to act
  Aim(30, 10);
  Frame();
  // One frame in, each point has moved part of the way only.
  const Vector3 headGoal = head->targetPoint->transform().Position();
  // The goal is about 2 m from where the head point started. Something between 0.1 m and that full
  // distance must remain, which rules out both a jump to the goal and a point that never moves.
  const float first = Vector3::Distance(head->bezierHead->transform().Position(), headGoal);
  EXPECT_GT(first, 0.1f);
  EXPECT_LT(first, Vector3::Distance(Vector3(0, 1, 0), headGoal));
  // Five seconds of frames, enough for the easing to close to within a millimetre.
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_LT(Vector3::Distance(head->bezierRoot->transform().Position(), {0, 1.2f, 0}), 1e-3f);
  EXPECT_LT(Vector3::Distance(head->bezierHead->transform().Position(), head->targetPoint->transform().Position()),
            1e-3f);
  // Settled: seen from above the middle point trails the head and is pulled back by the gap.
  const Vector3 rotator = head->bezierRotator->transform().Position();
  EXPECT_LT(Vector3::Distance(rotator, head->rotatorTarget), 1e-3f);
  const Vector3 h = head->bezierHead->transform().Position();
  const Vector3 trail = h - (wanted->transform().Position() - h).Normalized() * 0.1f;
  // The expected position below is built from this normal, so the test stops here unless it has
  // unit length.
  ASSERT_NEAR(head->rotatorNormal.Magnitude(), 1, 1e-4f) << "the gap did not act";
  // Only the horizontal part of the normal counts, so the gap of 0.3 shifts the middle point
  // sideways and leaves its height alone.
  const Vector3 gap = Vector3(head->rotatorNormal.x, 0, head->rotatorNormal.z) * 0.3f;
  EXPECT_LT(Vector3::Distance(rotator, trail - gap), 1e-3f);
  EXPECT_EQ(head->tdtarget, head->targetXZ);
}

TEST_F(GrandmaHeadTest, WobbleAddsASineOffsetEveryFrameAndTheFirstFrameTurnsToThePlayer) {
  SceneObject* player = SceneObject::Create("Player");
  player->AddComponent<PlayerManager>();
  SceneObject* hat = SceneObject::Create("Hat");
  GrandmaHead::Wobble sway;
  sway.wobbleObject = hat;
  sway.wobbleIntensity = {0, 0.01f, 0};
  sway.wobbleSpeed = 2;
  head->wobble.push_back(sway);
  // The inactive copy sways the same hat. If it were applied, the hat would move twice as far as
  // the sum below.
  GrandmaHead::Wobble off = sway;
  off.isActive = false;
  head->wobble.push_back(off);
  EXPECT_TRUE(GrandmaHead::Wobble{}.isActive);

  float expected = 0;
  for (int i = 0; i < 30; ++i) {
    Frame();
    // The offsets add up from frame to frame and are not scaled by the frame length. The clock is
    // read after the frame, when it still shows the time that frame used.
    expected += 0.01f * std::sin(static_cast<float>(Time::RealTimeSinceStart()) * 2);
  }
  EXPECT_NEAR(hat->transform().Position().y, expected, 1e-4f);
  // Nothing here sets mainTarget, so the head found the player by itself.
  EXPECT_EQ(head->mainTarget.Get(), player);
}

}  // namespace
}  // namespace peck
