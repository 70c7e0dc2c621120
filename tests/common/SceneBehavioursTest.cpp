// The small reusable scene behaviours, each on a small fixture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Bezier.h"
#include "common/CollisionRecorder.h"
#include "common/CopyPositionLocal.h"
#include "common/CopyRotationSmooth.h"
#include "common/DelayDissolve.h"
#include "common/EnableEvent.h"
#include "common/EnableForce.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "common/ResetOnEnable.h"
#include "common/RigConstraints.h"
#include "common/ScaleDissolve.h"
#include "common/SimpleSpline.h"
#include "common/SineMotion.h"
#include "common/SplinePosition.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 50;  // one physics step per frame at the default step

void ExpectNear(Vector3 a, Vector3 b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Gives the tests a world of their own and a record of what gets logged in it. Pool and Take build
// on each other: Pool needs a frame to fill the pool, and Take then hands out copies from its
// first entry.
class SceneBehavioursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stores lines as "level: message", for example "log: Pigeon", which the tests compare whole.
    // The callback holds this, so it must not outlast the fixture.
    Debug::SetCapture([this](long, LogLevel level, std::string_view message) {
      logged.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
    });
  }
  // logged is declared after world and so is destroyed before it. Dropping the callback here keeps
  // a message logged while the world goes down from reaching a dead vector.
  void TearDown() override { Debug::SetCapture({}); }

  // A pooler with one pool of `amount` copies of a template that carries `setUp`'s components.
  ObjectPooler* Pool(int amount, void (*setUp)(SceneObject&) = nullptr) {
    // The template gets its components before it is marked, so the copies made in the frame below
    // carry them as setUp left them.
    SceneObject* t = SceneObject::Create("Leftover");
    t->AddComponent<PoolId>();
    if (setUp) setUp(*t);
    world.MarkTemplate(*t);
    ObjectPooler* pooler = SceneObject::Create("Pooler")->AddComponent<ObjectPooler>();
    ObjectPoolItem item;
    item.poolObject = t;
    item.amount = amount;
    pooler->poolItems.push_back(item);
    world.Frame(kDt);  // fills the pool
    return pooler;
  }
  SceneObject* Take(ObjectPooler& pooler, Vector3 scale) {
    SceneObject* go = pooler.GetPooledObject(pooler.poolItems[0]);
    // The scale comes before activation, so components that start on activation meet the right
    // size. It has to be set anew on reuse, because a dissolved copy comes back at zero or below.
    go->transform().SetLocalScale(scale);
    go->SetActive(true);
    return go;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }

  World world;
  std::vector<std::string> logged;
};

TEST(BezierTest, ClampsItsParameterAndFollowsTheCubicCurve) {
  const Vector3 p0{0, 0, 0}, p1{0, 3, 0}, p2{3, 3, 0}, p3{3, 0, 0};
  struct Case {
    float t;
    Vector3 point, derivative;
  };
  // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = 3·3/8 + 3·1/8 = 1.5 and y = 3·3/8 + 3·3/8 =
  // 2.25. The derivative there is 3·(0.25·(0, 3) + 0.5·(3, 0) + 0.25·(0, -3)) = (4.5, 0), level at
  // the top.
  const Case cases[] = {
      {-1, p0, {0, 9, 0}},          // clamped to 0: the start and its tangent 3·(p1 - p0)
      {0, p0, {0, 9, 0}},
      {0.5f, {1.5f, 2.25f, 0}, {4.5f, 0, 0}},
      {1, p3, {0, -9, 0}},
      {2, p3, {0, -9, 0}},          // clamped to 1
  };
  for (const Case& c : cases) {
    const std::string at = "t = " + std::to_string(c.t);
    ExpectNear(Bezier::GetPoint(p0, p1, p2, p3, c.t), c.point, 1e-5f, at);
    ExpectNear(Bezier::GetFirstDerivative(p0, p1, p2, p3, c.t), c.derivative, 1e-5f, at);
  }
}

TEST_F(SceneBehavioursTest, TheRiderSitsOnTheCurveOfTheFourPointsWorldPositions) {
  SceneObject* curve = SceneObject::Create("Curve");
  auto* spline = curve->AddComponent<SimpleSpline>();
  ASSERT_EQ(spline->points.size(), 4u) << "the spline comes with its four control slots";
  const Vector3 at[] = {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    SceneObject* p = SceneObject::Create("P" + std::to_string(i));
    p->transform().SetPosition(at[i]);
    spline->points[static_cast<std::size_t>(i)] = p;
  }
  // A moved spline carries the points into its space and the rider takes that offset off again.
  curve->transform().SetPosition({10, 0, 0});

  SceneObject* rider = SceneObject::Create("Rider");
  auto* ride = rider->AddComponent<SplinePosition>();
  ride->spline = spline;
  struct Case {
    float position;
    Vector3 expected;
  };
  // With the curve object 10 along x the expected points are still the unshifted world positions.
  // 1.5 runs past the end and stays on the last point.
  for (const Case& c : {Case{0, at[0]}, Case{0.5f, {1.5f, 2.25f, 0}}, Case{1, at[3]}, Case{1.5f, at[3]}}) {
    ride->position = c.position;
    world.Frame(kDt);
    ExpectNear(rider->transform().Position(), c.expected, 1e-4f, "position " + std::to_string(c.position));
    ExpectNear(ride->pos, c.expected, 1e-4f, "pos");
  }
  ExpectNear(spline->GetDirection(0.5f), {1, 0, 0}, 1e-5f, "direction at the top of the arch");

  // Oriented: looks at the target, then turns by the correction about its own axes.
  SceneObject* target = SceneObject::Create("Target");
  target->transform().SetPosition({3, 0, 0});
  ride->position = 0;
  ride->oriented = true;
  ride->target = target;
  ride->normal = Vector3::Up();
  // At position 0 the rider sits at the origin, so the target lies along +x. A yaw of 90 degrees
  // takes +z to +x, and in the same way takes +x to -z.
  ride->correction = {0, 90, 0};
  ride->UpdatePosition();
  ExpectNear(rider->transform().Forward(), {0, 0, -1}, 1e-4f, "looks along +x, then a quarter turn right");
}

TEST_F(SceneBehavioursTest, SmoothRotationWithSpeedZeroNeverTurnsAndWithALargeSpeedSnaps) {
  SceneObject* target = SceneObject::Create("Target");
  target->transform().SetEulerAngles({0, 90, 0});
  // The follower starts unrotated, 90 degrees off. Speed 0 must leave the whole gap; 1e6 times a
  // 0.02 s frame is 20000, far above 1, and must stop at the target instead of turning past it.
  for (float speed : {0.0f, 1e6f}) {
    SceneObject* follower = SceneObject::Create("Follower");
    auto* c = follower->AddComponent<CopyRotationSmooth>();
    c->target = target;
    c->speed = speed;
    world.Frame(kDt);
    const float angle = Quaternion::Angle(follower->transform().Rotation(), target->transform().Rotation());
    EXPECT_NEAR(angle, speed == 0 ? 90.0f : 0.0f, 0.01f) << "speed " << speed;
    SceneObject::Destroy(follower);
  }
}

TEST_F(SceneBehavioursTest, CopiesAndRigConstraintsFollowTheirTarget) {
  SceneObject* target = SceneObject::Create("Target");
  target->transform().SetPosition({1, 2, 3});
  target->transform().SetEulerAngles({0, 90, 0});
  target->transform().SetLocalScale({2, 2, 2});

  SceneObject* local = SceneObject::Create("Local");
  // Set before the component is added, because activation records this as the resting position.
  // Adding the target's (1, 2, 3) to (0, 1, 0) then gives (1, 3, 3).
  local->transform().SetLocalPosition({0, 1, 0});
  auto* copy = local->AddComponent<CopyPositionLocal>();
  copy->targetTransform = target;

  SceneObject* rig = SceneObject::Create("Rig");
  auto* rc = rig->AddComponent<RigConstraints>();
  rc->isRig = true;
  rc->targetParent = target;
  rc->copyPosition = rc->copyScale = true;  // not the rotation

  world.Frame(kDt);
  ExpectNear(copy->zeroPosition, {0, 1, 0}, 1e-6f, "resting position taken on activation");
  ExpectNear(local->transform().LocalPosition(), {1, 3, 3}, 1e-5f, "rest + target");
  // This component takes over the target's rotation as well as its position.
  EXPECT_NEAR(Quaternion::Angle(local->transform().Rotation(), target->transform().Rotation()), 0, 0.01f);
  ExpectNear(rig->transform().Position(), {1, 2, 3}, 1e-5f, "rig position");
  ExpectNear(rig->transform().LocalScale(), {2, 2, 2}, 1e-6f, "rig scale");
  EXPECT_NEAR(Quaternion::Angle(rig->transform().Rotation(), Quaternion::Identity()), 0, 0.01f)
      << "rotation not flagged, not copied";
}

TEST_F(SceneBehavioursTest, DelayedDissolveLiesThenShrinksAndReturnsToThePoolOnEveryActivation) {
  // coll and poolId point at the template's own components. A copy must point at its own, or the
  // checks on the copy's box below would fail.
  ObjectPooler* pooler = Pool(1, [](SceneObject& t) {
    auto* d = t.AddComponent<DelayDissolve>();
    auto* box = t.AddComponent<BoxCollider>();
    d->coll = box;
    d->poolId = t.GetComponent<PoolId>();
    d->delayTime = 0.5f;
    d->dissolveSpeed = 2;
  });
  ObjectPoolItem& item = pooler->poolItems[0];
  // The second round takes the copy the first one gave back, with its collider off and its scale
  // used up, so state left over from a finished run would show.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("activation " + std::to_string(round + 1));
    SceneObject* go = Take(*pooler, {1, 1, 1});
    auto* box = go->GetComponent<BoxCollider>();
    // Take has already activated the object once. Switching the box off and toggling the object
    // shows that activation itself turns the collider on and restarts the delay.
    box->SetEnabled(false);
    go->SetActive(false);
    go->SetActive(true);  // each activation starts anew and switches the collider on
    EXPECT_TRUE(box->Enabled());
    Frames(24);  // 0.48 s: still lying
    EXPECT_TRUE(box->Enabled());
    ExpectNear(go->transform().LocalScale(), {1, 1, 1}, 1e-6f, "whole while lying");
    Frames(2);
    EXPECT_FALSE(box->Enabled()) << "collider off once the shrinking starts";
    // About 0.1 s at 2 units per second takes off some 0.2, so the object is smaller but still
    // out.
    Frames(5);
    EXPECT_LT(go->transform().LocalScale().x, 1.0f);
    EXPECT_TRUE(go->ActiveSelf());
    Frames(30);  // 1 scale unit at 2 per second: 25 frames
    EXPECT_FALSE(go->ActiveSelf()) << "returned";
    EXPECT_TRUE(item.activeObjects.empty());
    EXPECT_LE(go->transform().LocalScale().x, 0.0f) << "the scale is left for the next taker to set";
  }
  // Switching the object off stops the routine: it is not returned behind the next taker's back.
  SceneObject* go = Take(*pooler, {1, 1, 1});
  Frames(10);
  go->SetActive(false);
  // The object went off after 0.2 s, inside the delay. These 1.6 s are longer than the delay of
  // 0.5 s and the shrinking of 0.5 s together, so a routine still running would have returned the
  // object and emptied activeObjects.
  Frames(80);
  EXPECT_EQ(item.activeObjects.size(), 1u);
}

TEST_F(SceneBehavioursTest, DelayedDissolveOfAnUnregisteredObjectDestroysItWithAWarning) {
  SceneObject* go = SceneObject::Create("Loose");
  // Inactive while it is set up, so activation finds poolId and the zero delay in place.
  go->SetActive(false);
  go->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  auto* d = go->AddComponent<DelayDissolve>();
  d->poolId = go->AddComponent<PoolId>();
  d->delayTime = 0;
  go->SetActive(true);
  const Ref<SceneObject> ref(go);
  Frames(3);
  EXPECT_FALSE(ref);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "warning: ITEM NOT REGISTERED IN POOLER IS BEING DESTROYED"),
            logged.end());
}

TEST_F(SceneBehavioursTest, ScaleDissolveShrinksEveryHandedOutObjectAndReturnsTheVanished) {
  ObjectPooler* pooler = Pool(4);
  SceneObject* holder = SceneObject::Create("Dissolver");
  auto* dissolve = holder->AddComponent<ScaleDissolve>();
  dissolve->pooler = pooler;
  dissolve->pool = 0;
  dissolve->speed = 1;  // 0.02 per frame
  // Handed out as small, big, small. Returning an object takes it out of activeObjects, so a walk
  // that did not allow for that could skip the big one right after small1.
  SceneObject* small1 = Take(*pooler, {0.01f, 0.01f, 0.01f});
  SceneObject* big = Take(*pooler, {1, 1, 1});
  SceneObject* small2 = Take(*pooler, {0.01f, 0.01f, 0.01f});
  // 0.01 - 0.02 falls below zero and vanishes; 1 - 0.02 leaves 0.98.
  world.Frame(kDt);
  EXPECT_FALSE(small1->ActiveSelf());
  EXPECT_FALSE(small2->ActiveSelf()) << "both vanished objects go back in the same frame";
  EXPECT_TRUE(big->ActiveSelf());
  ExpectNear(big->transform().LocalScale(), {0.98f, 0.98f, 0.98f}, 1e-5f,
             "the one beside the returned ones shrinks too");
  ASSERT_EQ(pooler->poolItems[0].activeObjects.size(), 1u);
  EXPECT_EQ(pooler->poolItems[0].activeObjects[0].Get(), big);
}

TEST_F(SceneBehavioursTest, ResetAndImpulseActOnEveryActivation) {
  SceneObject* parent = SceneObject::Create("Parent");
  parent->transform().SetPosition({5, 0, 0});
  SceneObject* go = SceneObject::Create("Crumb", parent);
  // Kept inactive until the loop, so the activation hooks do not run on half-set components and
  // the count in enabled starts with the first round.
  go->SetActive(false);
  auto* reset = go->AddComponent<ResetOnEnable>();
  reset->localPosition = reset->localRotation = reset->scale = reset->parent = true;
  go->AddComponent<BoxCollider>();
  auto* body = go->AddComponent<Rigidbody>();
  body->useGravity = false;
  body->mass = 2;
  auto* kick = go->AddComponent<EnableForce>();
  kick->body = body;
  kick->random = 0;  // straight along baseVector, no spin
  kick->strenght = 4;
  int enabled = 0;
  go->AddComponent<EnableEvent>()->enable.AddListener([&] { ++enabled; });

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("activation " + std::to_string(round));
    // The last activation detached the object, so it goes back under the parent before the pose is
    // disturbed. The reset must zero the local position first and detach second: (0, 0, 0) under a
    // parent at (5, 0, 0) is (5, 0, 0) in the world, while the other order would give the origin.
    go->transform().SetParent(&parent->transform());
    go->transform().SetLocalPosition({1, 1, 1});
    go->transform().SetLocalEulerAngles({0, 45, 0});
    go->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    go->SetActive(true);
    EXPECT_EQ(go->transform().Parent(), nullptr) << "detached to the scene root";
    ExpectNear(go->transform().Position(), {5, 0, 0}, 1e-5f, "local zero under the parent, kept on detaching");
    ExpectNear(go->transform().LocalScale(), {1, 1, 1}, 1e-6f, "scale one");
    EXPECT_NEAR(Quaternion::Angle(go->transform().Rotation(), Quaternion::Identity()), 0, 0.01f);
    EXPECT_EQ(enabled, round);
    world.Frame(kDt);
    // Speed is 4 / 2 = 2 in both rounds. Velocity carried over from the first would add up to 4 in
    // the second.
    ExpectNear(body->velocity, {0, 2, 0}, 1e-4f, "impulse 4 along +y on 2 kg");
    ExpectNear(body->angularVelocity, {0, 0, 0}, 1e-6f, "no torque without spread");
    go->SetActive(false);
  }
}

TEST_F(SceneBehavioursTest, ImpulseSpreadChangesTheDirectionOnlyAndAlwaysSpins) {
  SceneObject* go = SceneObject::Create("Crumb");
  go->SetActive(false);
  go->AddComponent<BoxCollider>();
  auto* body = go->AddComponent<Rigidbody>();
  body->useGravity = false;
  auto* kick = go->AddComponent<EnableForce>();
  kick->body = body;
  // strenght, baseVector and the mass keep their defaults, and the bounds below rest on them. If
  // the spread of 5 scaled the impulse, its length could go far beyond 8.
  kick->random = 5;
  go->SetActive(true);
  world.Frame(kDt);
  // baseVector + a unit vector with y >= 0, times 4: length between 4·√2 and 8, and upwards.
  EXPECT_GE(body->velocity.y, 4.0f - 1e-4f);
  EXPECT_LE(body->velocity.Magnitude(), 8.0f + 1e-4f);
  EXPECT_GT(body->angularVelocity.Magnitude(), 0.0f);
}

TEST_F(SceneBehavioursTest, CollisionRecorderHoldsTheLastEntrantOfItsLayersUntilItLeaves) {
  SceneObject* zone = SceneObject::Create("Zone");
  auto* recorder = zone->AddComponent<CollisionRecorder>();
  // Layer number 8; the rock below stays on its default layer and so falls outside the mask.
  recorder->layers = LayerMask::Of({8});
  SceneObject* pigeon = SceneObject::Create("Pigeon");
  pigeon->SetLayer(8);
  auto* pigeonBox = pigeon->AddComponent<BoxCollider>();
  SceneObject* rock = SceneObject::Create("Rock");
  auto* rockBox = rock->AddComponent<BoxCollider>();

  // The trigger handlers are called by hand, so the zone needs no collider and the order of events
  // is fixed.
  recorder->OnTriggerEnter(*pigeonBox);
  recorder->OnTriggerEnter(*rockBox);
  EXPECT_EQ(recorder->target.Get(), pigeon) << "another layer is not recorded";
  EXPECT_EQ(logged, std::vector<std::string>{"log: Pigeon"});
  recorder->OnTriggerExit(*rockBox);
  EXPECT_EQ(recorder->target.Get(), pigeon) << "only the held object's exit clears it";
  recorder->OnTriggerExit(*pigeonBox);
  EXPECT_FALSE(recorder->target);
}

TEST_F(SceneBehavioursTest, SineMotionSwingsAroundItsStartOnRealTime) {
  SceneObject* go = SceneObject::Create("Float");
  // The starting position has to be in place before the component takes it as the centre of the
  // swing.
  go->transform().SetLocalPosition({0, 1, 0});
  auto* sine = go->AddComponent<SineMotion>();
  // Length 2 must not double the travel: the full swing is amplitude 1, from 0.5 to 1.5 around y =
  // 1.
  sine->direction = {0, 2, 0};  // normalised
  sine->amplitude = 1;
  sine->speed = 3.14159265f;     // a full swing in 2 s
  world.time().timeScale = 0;    // real time: the freeze does not stop it
  world.Frame(0.5f);             // sin = 1: the far end, lp - amplitude / 2
  EXPECT_NEAR(go->transform().LocalPosition().y, 0.5f, 1e-4f);
  world.Frame(1.0f);             // t = 1.5, sin = -1: lp + amplitude / 2
  EXPECT_NEAR(go->transform().LocalPosition().y, 1.5f, 1e-4f);
}

// Loads the behaviours by their scene names and fields. Several components on Others have null
// references or neutral values, so the frame below also runs them with nothing to work on.
// delayTime 100 keeps DelayDissolve from shrinking the object they share.
TEST(SceneBehavioursDataTest, TheBehavioursLoadFromSceneData) {
  World world;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult result = loader.LoadText(R"(
objects:
  - name: P0
    id: p0
  - name: P1
    id: p1
    transform: {position: [0, 3, 0]}
  - name: P2
    id: p2
    transform: {position: [3, 3, 0]}
  - name: P3
    id: p3
    transform: {position: [3, 0, 0]}
  - name: Curve
    id: curve
    components: {SimpleSpline: {points: [p0, p1, p2, p3]}}
  - name: Rider
    components:
      SplinePosition: {position: 0.5, spline: curve}
  - name: Others
    components:
      SineMotion: {direction: [0, 1, 0], speed: 0, amplitude: 0}
      CopyRotationSmooth: {target: curve, speed: 10}
      LookAtConstraint: {target: curve, forward: [0, 1, 0], correct: [0, 0, 0]}
      RigConstraints: {isRig: false, targetParent: curve, copyPosition: false, copyRotation: false, copyScale: false}
      CopyPositionLocal: {targetTransform: null}
      BillboardAlways: {}
      BillboardOnce: {}
      CenterOfMass: {rigid: null, massCenter: [0, -0.1, 0]}
      InertiaTensor: {rigid: null, tensor: [1, 1, 1]}
      DelayDissolve: {coll: null, poolId: null, delayTime: 100, dissolveSpeed: 2}
      ScaleDissolve: {pooler: null, pool: 9, speed: 1}
      ResetOnEnable: {position: false, localPosition: false, rotation: false, localRotation: false, scale: false, parent: false}
      EnableEvent: {enable: []}
      EnableForce: {body: null, strenght: 4, random: 0.2, baseVector: [0, 1, 0]}
      CollisionRecorder: {layers: [Default]}
)",
                                                 "behaviours.yaml");
  ASSERT_TRUE(result) << result.error;
  world.Frame(kDt);
  SceneObject* rider = nullptr;
  for (SceneObject* o : world.Roots())
    if (o->Name() == "Rider") rider = o;
  ASSERT_NE(rider, nullptr);
  // The points form the same arch as in the tests above, where 0.5 gives y = 2.25, so the ids were
  // resolved to the points in order.
  EXPECT_NEAR(rider->GetComponent<SplinePosition>()->pos.y, 2.25f, 1e-4f);
}

}  // namespace
}  // namespace peck
