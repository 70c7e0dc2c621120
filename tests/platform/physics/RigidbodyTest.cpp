// Bodies: falling and coming to rest, kinematic switching mid-flight, forces, drag, mass properties,
// kinematic moves, determinism.

#include "platform/physics/PhysicsFixture.h"

namespace peck::test {
namespace {

TEST_F(PhysicsTest, AThrownBodyLandsAndComesToRest) {
  Floor();
  // A box: it slides to a stop, where a ball would roll on for a long time.
  BoxCollider* crate = Box("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* ball = crate->sceneObject().AddComponent<Rigidbody>();
  ball->velocity = {3, 4, 0};
  float highest = 0;
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    highest = std::max(highest, ball->transform().Position().y);
  }
  EXPECT_NEAR(highest, 1 + 16 / (2 * 9.81f), 0.1f);  // the arc of a throw
  Steps(400);
  const Vector3 p = ball->transform().Position();
  EXPECT_NEAR(p.y, 0.25f, 0.02f);  // resting on the floor
  EXPECT_GT(p.x, 2.0f);            // carried forward by the throw
  EXPECT_LT(ball->Speed(), 0.05f);
  EXPECT_TRUE(ball->IsSleeping());
  // A push wakes it.
  ball->AddForce({0, 0, 2}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_FALSE(ball->IsSleeping());
  EXPECT_GT(ball->transform().Position().z, 0.02f);
}

TEST_F(PhysicsTest, SwitchingKinematicOnAndOffMidFlight) {
  Rigidbody* ball = Body("Ball", {0, 10, 0}, 0.25f);
  ball->velocity = {2, 0, 0};
  Steps(10);
  ball->isKinematic = true;
  Steps(1);
  const Vector3 held = ball->transform().Position();
  Steps(20);
  EXPECT_EQ(ball->transform().Position(), held);  // no gravity, no drift
  EXPECT_EQ(ball->velocity, Vector3{});
  // A kinematic body follows its transform (a teleport): queries and other bodies meet it there.
  ball->transform().SetPosition({5, 10, 0});
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({5, 20, 0}, {0, -1, 0}, hit));
  Steps(5);
  EXPECT_EQ(ball->transform().Position(), (Vector3{5, 10, 0}));
  ball->isKinematic = false;
  Steps(10);
  const Vector3 p = ball->transform().Position();
  EXPECT_NEAR(p.x, 5, 1e-3f);  // starts from rest
  EXPECT_NEAR(p.y, 10 - 0.5f * 9.81f * 0.2f * 0.2f, 0.05f);
  EXPECT_LT(ball->velocity.y, -1.5f);
}

// A body switched between kinematic and dynamic stays in the simulation: switched on as dynamic just above
// a floor it lands on it at once (its floor pair is made with the switch), and kinematic again it stays put.
TEST_F(PhysicsTest, ABodySwitchedToDynamicAboveTheFloorLandsOnIt) {
  Floor();
  Rigidbody* ball = Body("Ball", {0, 0.28f, 0}, 0.25f);
  ball->isKinematic = true;
  Steps(30);
  ball->isKinematic = false;
  Steps(60);
  EXPECT_NEAR(ball->transform().Position().y, 0.25f, 0.02f);
  ball->isKinematic = true;
  ball->transform().SetPosition({0, 2, 0});
  Steps(10);
  EXPECT_EQ(ball->transform().Position(), (Vector3{0, 2, 0}));
  ball->isKinematic = false;
  Steps(120);
  EXPECT_NEAR(ball->transform().Position().y, 0.25f, 0.02f);

  // Grown while kinematic (a hatching pigeon), it falls and rests as a body of its new size.
  Rigidbody* egg = Box("Egg", {3, 1, 0}, {0.5f, 0.5f, 0.5f})->sceneObject().AddComponent<Rigidbody>();
  egg->isKinematic = true;
  egg->transform().SetRotation(Quaternion::Euler(30, 0, 20));
  egg->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  Steps(2);
  for (int i = 1; i <= 10; ++i) {
    egg->transform().SetLocalScale(Vector3::One() * (i / 10.0f));
    Steps(1);
  }
  egg->isKinematic = false;
  Steps(120);
  EXPECT_NEAR(egg->transform().Position().y, 0.25f, 0.02f);
  EXPECT_LT(egg->angularVelocity.Magnitude(), 0.1f);
}

TEST_F(PhysicsTest, ForceModes) {
  struct Case {
    ForceMode mode;
    Vector3 expectedNow;        // velocity right after the call
    Vector3 expectedAfterStep;  // after one step of 0.02 s
  };
  // Mass 2, push (0, 0, 4).
  const Case cases[] = {
      {ForceMode::Force, {0, 0, 0}, {0, 0, 4 / 2.0f * 0.02f}},
      {ForceMode::Acceleration, {0, 0, 0}, {0, 0, 4 * 0.02f}},
      {ForceMode::Impulse, {0, 0, 2}, {0, 0, 2}},
      {ForceMode::VelocityChange, {0, 0, 4}, {0, 0, 4}},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* rb = Body("Body", {x += 5, 0, 0}, 0.5f);
    rb->useGravity = false;
    rb->mass = 2;
    Steps(1);
    rb->AddForce({0, 0, 4}, c.mode);
    EXPECT_EQ(rb->velocity, c.expectedNow);
    Steps(1);
    EXPECT_NEAR(rb->velocity.z, c.expectedAfterStep.z, 1e-4f);
    Steps(1);
    EXPECT_NEAR(rb->velocity.z, c.expectedAfterStep.z, 1e-4f);  // a force lasts one step
  }
}

TEST_F(PhysicsTest, TorqueAndForceAtPositionTurnTheBody) {
  Rigidbody* rb = Body("Body", {0, 0, 0}, 0.5f);
  rb->useGravity = false;
  rb->angularDrag = 0;
  Steps(1);
  const float inertia = rb->InertiaTensor().y;
  EXPECT_NEAR(inertia, 0.4f * 1 * 0.25f, 1e-4f);  // a solid sphere: 2/5 m r²
  rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb->angularVelocity.y, 1 / inertia, 1e-3f);
  rb->angularVelocity = {};
  rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);  // off-centre: pushes and turns
  EXPECT_NEAR(rb->velocity.z, 1, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity.y, -1 / inertia, 1e-3f);  // Cross((1,0,0), (0,0,1)) = (0,-1,0)
  Steps(10);
  EXPECT_NEAR(rb->transform().Position().z, 0.2f, 1e-3f);
  float degrees;
  Vector3 axis;
  rb->transform().Rotation().ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 0.2f / inertia * Mathf::Rad2Deg, 1.0f);
}

TEST_F(PhysicsTest, DragKeepsTheStepFractionOfVelocity) {
  Rigidbody* rb = Body("Body", {0, 0, 0}, 0.5f);
  rb->useGravity = false;
  rb->drag = 5;  // keeps 1 - 5 × 0.02 = 0.9 per step
  rb->velocity = {10, 0, 0};
  Steps(1);
  EXPECT_NEAR(rb->velocity.x, 9, 1e-3f);
  Steps(1);
  EXPECT_NEAR(rb->velocity.x, 8.1f, 1e-3f);
}

TEST_F(PhysicsTest, CenterOfMassFollowsTheCollidersUntilSet) {
  SceneObject* o = Object("Body", {0, 0, 0});
  auto* low = o->AddComponent<SphereCollider>();
  low->center = {0, 1, 0};
  auto* rb = o->AddComponent<Rigidbody>();
  rb->useGravity = false;
  Steps(1);
  EXPECT_NEAR(Vector3::Distance(rb->CenterOfMass(), {0, 1, 0}), 0, 1e-4f);
  rb->SetCenterOfMass({0, -1, 0});
  rb->SetInertiaTensor({2, 3, 4});
  Steps(1);
  EXPECT_EQ(rb->CenterOfMass(), (Vector3{0, -1, 0}));
  EXPECT_EQ(rb->InertiaTensor(), (Vector3{2, 3, 4}));
  rb->AddTorque({0, 3, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb->angularVelocity.y, 1, 1e-4f);
  rb->angularVelocity = {};
  rb->ResetCenterOfMass();
  rb->ResetInertiaTensor();
  Steps(1);
  EXPECT_NEAR(rb->CenterOfMass().y, 1, 1e-4f);
  EXPECT_NEAR(rb->InertiaTensor().x, 0.1f, 1e-4f);
  // The pose written back is the object's, not the centre of mass's.
  EXPECT_NEAR(Vector3::Distance(o->transform().Position(), {0, 0, 0}), 0, 1e-4f);
}

TEST_F(PhysicsTest, KinematicMovesCarryWhatRestsOnThem) {
  BoxCollider* deck = Box("Deck", {0, 0, 0}, {4, 0.5f, 4});
  auto* platform = deck->sceneObject().AddComponent<Rigidbody>();
  platform->isKinematic = true;
  Rigidbody* crate = Body("Crate", {0, 0.5f, 0}, 0.25f);
  crate->GetComponent<SphereCollider>()->SetEnabled(false);
  auto* box = crate->sceneObject().AddComponent<BoxCollider>();
  box->size = {0.5f, 0.5f, 0.5f};
  Steps(30);  // settle
  for (int i = 0; i < 50; ++i) {
    platform->MovePosition(platform->transform().Position() + Vector3{0.02f, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(platform->transform().Position().x, 1, 1e-4f);
  EXPECT_NEAR(platform->velocity.x, 1, 1e-2f);    // from the move
  EXPECT_GT(crate->transform().Position().x, 0.8f);  // friction carried it
}

TEST_F(PhysicsTest, CollidersJoinTheNearestBodyAndLeaveIt) {
  SceneObject* root = Object("Root", {0, 5, 0});
  auto* outer = root->AddComponent<Rigidbody>();
  SceneObject* arm = Object("Arm", {1, 5, 0}, 0, root);
  SceneObject* hand = Object("Hand", {2, 5, 0}, 0, arm);
  auto* handBall = hand->AddComponent<SphereCollider>();
  auto* inner = arm->AddComponent<Rigidbody>();
  Steps(1);
  EXPECT_EQ(handBall->attachedRigidbody(), inner);
  inner->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(handBall->attachedRigidbody(), outer);
  hand->transform().SetParent(nullptr);
  Steps(1);
  EXPECT_EQ(handBall->attachedRigidbody(), nullptr);
  const Vector3 p = hand->transform().Position();
  Steps(5);
  EXPECT_EQ(hand->transform().Position(), p);  // static now
  EXPECT_EQ(PhysicsWorld::Of(world).BodyCount(), 1);
  EXPECT_EQ(PhysicsWorld::Of(world).ColliderCount(), 1);
}

TEST_F(PhysicsTest, StepsAreDeterministic) {
  auto run = [] {
    World w;
    SceneObject::Create("Floor")->AddComponent<BoxCollider>()->size = {20, 1, 20};
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
      SceneObject* o = SceneObject::Create("B");
      o->transform().SetPosition({0.3f * static_cast<float>(i % 4), 1.0f + 0.6f * static_cast<float>(i), 0.1f * static_cast<float>(i % 3)});
      o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
      bodies.push_back(o->AddComponent<Rigidbody>());
    }
    for (int i = 0; i < 200; ++i) w.Frame(w.time().fixedDeltaTime);
    std::vector<Vector3> out;
    for (Rigidbody* b : bodies) out.push_back(b->transform().Position());
    return out;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace peck::test

namespace peck::test {
namespace {

// Pickups pop in by growing from scale 0: the body keeps its place in the world (no exit and enter on
// the floor) while its shape and mass properties follow the scale.
TEST_F(PhysicsTest, AGrowingBodyKeepsItsContactsAndTakesItsNewSize) {
  Floor();
  BoxCollider* box = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  auto* rb = box->sceneObject().AddComponent<Rigidbody>();
  auto* heard = box->sceneObject().AddComponent<EventLog>();
  heard->log = &log;
  Steps(50);  // resting
  log.clear();
  const float small = rb->InertiaTensor().x;
  for (int i = 0; i <= 20; ++i) {
    const float s = 1 + 0.05f * static_cast<float>(i);  // to 2
    box->transform().SetLocalScale({s, s, s});
    Steps(1);
  }
  for (const std::string& l : log) EXPECT_EQ(l, "Crate contact-stay Floor");
  EXPECT_GT(rb->InertiaTensor().x, small * 3.9f);  // m × (side² + side²) / 12 with the side doubled
  Steps(30);
  EXPECT_NEAR(box->transform().Position().y, 1.0f, 0.03f);  // pushed up by its own growth, resting again
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.9f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider.Get(), box);
  EXPECT_NEAR(hit.point.y, 2.0f, 0.03f);
}

}  // namespace
}  // namespace peck::test

namespace peck::test {
namespace {

TEST_F(PhysicsTest, ABodySwitchedOffAndOnStartsAtRest) {
  Rigidbody* ball = Body("Ball", {0, 10, 0}, 0.25f);
  ball->velocity = {5, 5, 0};
  Steps(5);
  ball->sceneObject().SetActive(false);
  ball->transform().SetPosition({0, 10, 0});
  ball->sceneObject().SetActive(true);
  EXPECT_EQ(ball->velocity, Vector3{});
  Steps(1);
  EXPECT_NEAR(ball->transform().Position().x, 0, 1e-5f);
  EXPECT_NEAR(ball->velocity.y, -9.81f * 0.02f, 1e-3f);
}

}  // namespace
}  // namespace peck::test

namespace peck::test {
namespace {

TEST_F(PhysicsTest, ABouncyBallBouncesOnADeadFloorByItsOwnBounciness) {
  Floor();
  struct Row {
    float bounciness;
    float lowest, highest;  // of the first rebound's top, metres above the floor's contact height
  };
  for (const Row& row : {Row{0, -1, 0.01f}, Row{0.5f, 0.15f, 0.35f}, Row{0.9f, 0.6f, 0.95f}}) {
    SphereCollider* shape = Ball("Ball", {0, 1.25f, 0}, 0.25f);
    shape->bounciness = row.bounciness;
    Rigidbody* ball = shape->sceneObject().AddComponent<Rigidbody>();
    // Falls 1 m onto the floor; then the top of its first rebound.
    bool down = false;
    float top = 0;
    for (int i = 0; i < 150; ++i) {
      Steps(1);
      const float y = ball->transform().Position().y - 0.25f;
      if (!down && ball->velocity.y > 0) down = true;
      if (down) top = std::max(top, y);
      if (down && ball->velocity.y < 0) break;
    }
    EXPECT_GT(top, row.lowest) << row.bounciness;
    EXPECT_LT(top, row.highest) << row.bounciness;
    SceneObject::Destroy(&shape->sceneObject());
    Steps(1);
  }
}

}  // namespace
}  // namespace peck::test
