// The character controller: walking on flat ground, steps, walls, slopes, grounded flag, per-contact
// callbacks, no tunnelling, teleports.

#include <cmath>

#include "platform/physics/PhysicsFixture.h"

namespace peck::test {
namespace {

/// Keeps every contact of its controller's moves.
struct HitLog : Component, ControllerHitReceiver {
  std::vector<ControllerColliderHit> hits;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override { hits.push_back(hit); }
};

class ControllerTest : public PhysicsTest {
 protected:
  ControllerTest() {
    Floor();
    SceneObject* o = Object("Player", {0, 1.2f, 0});
    cc = o->AddComponent<CharacterController>();  // radius 0.5, height 2, step 0.3, slope 45, skin 0.08
    hits = o->AddComponent<HitLog>();
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 10; ++i) cc->Move({0, -0.2f, 0});
  }
  float Bottom() const { return cc->WorldCenter().y - cc->WorldHeight() * 0.5f; }
  // Walks `steps` moves of `perMove` along x with a small push into the ground.
  void Walk(int steps, Vector3 perMove) {
    for (int i = 0; i < steps; ++i) cc->Move(perMove + Vector3{0, -0.05f, 0});
  }

  CharacterController* cc = nullptr;
  HitLog* hits = nullptr;
};

TEST_F(ControllerTest, StandsAndWalksOnFlatGround) {
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Bottom(), cc->skinWidth, 0.01f);  // the skin keeps the capsule just above the floor
  ASSERT_FALSE(hits->hits.empty());
  const ControllerColliderHit& ground = hits->hits.back();
  EXPECT_EQ(ground.collider->sceneObject().Name(), "Floor");
  EXPECT_NEAR(ground.normal.y, 1, 1e-3f);
  EXPECT_NEAR(ground.point.y, 0, 0.01f);
  EXPECT_EQ(ground.controller, cc);
  const float y = cc->transform().Position().y;
  Walk(20, {0.1f, 0, 0});
  EXPECT_NEAR(cc->transform().Position().x, 2, 1e-3f);
  EXPECT_NEAR(cc->transform().Position().y, y, 0.005f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(cc->collisionFlags() & CollisionBelow);
}

TEST_F(ControllerTest, ClimbsAStepBelowTheStepOffsetAndStopsAtAHigherOne) {
  Box("Low", {2, 0.1f, 0}, {1, 0.2f, 4});   // 0.2 m high, from x = 1.5
  Box("High", {6, 0.25f, 0}, {1, 0.5f, 4});  // 0.5 m high, from x = 5.5
  Walk(20, {0.1f, 0, 0});                    // up on the low step
  EXPECT_NEAR(cc->transform().Position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(Bottom(), 0.2f + cc->skinWidth, 0.02f);
  EXPECT_TRUE(cc->isGrounded());
  Walk(40, {0.1f, 0, 0});  // down again and on to the high one
  EXPECT_NEAR(cc->transform().Position().x, 5.5f - 0.5f - cc->skinWidth, 0.02f);
  EXPECT_NEAR(Bottom(), cc->skinWidth, 0.02f);
  EXPECT_TRUE(cc->isGrounded());
  hits->hits.clear();
  const float x = cc->transform().Position().x;
  Walk(5, {0.1f, 0, 0});  // pressing on: it stays put, touching the step's edge
  EXPECT_NEAR(cc->transform().Position().x, x, 1e-3f);
  bool touched = false;
  for (const ControllerColliderHit& h : hits->hits) touched |= h.collider->sceneObject().Name() == "High";
  EXPECT_TRUE(touched);
}

TEST_F(ControllerTest, SlidesAlongAWallAndReportsItsNormal) {
  Box("Wall", {0, 1, 2}, {20, 2, 0.5f});  // face at z = 1.75
  hits->hits.clear();
  Walk(40, {0.05f, 0, 0.05f});  // diagonally into the wall
  const Vector3 p = cc->transform().Position();
  EXPECT_NEAR(p.z, 1.75f - 0.5f - cc->skinWidth, 0.02f);
  EXPECT_GT(p.x, 1.9f);  // the part of the move along the wall goes on
  bool sawWall = false;
  for (const ControllerColliderHit& h : hits->hits)
    if (h.collider->sceneObject().Name() == "Wall") {
      sawWall = true;
      EXPECT_NEAR(h.normal.z, -1, 1e-2f);
    }
  EXPECT_TRUE(sawWall);
}

TEST_F(ControllerTest, DoesNotTunnelThroughAThinWallAtFiftyMetresPerSecond) {
  Box("Thin", {3, 1, 0}, {0.05f, 2, 4});
  for (int i = 0; i < 20; ++i) Walk(1, {50.0f / 72.0f, 0, 0});
  EXPECT_LT(cc->transform().Position().x, 3 - 0.025f - 0.5f);
  EXPECT_GT(cc->transform().Position().x, 3 - 0.025f - 0.5f - cc->skinWidth - 0.02f);
}

TEST_F(ControllerTest, DoesNotClimbSlopesSteeperThanTheLimit) {
  struct Case {
    const char* what;
    float degrees;
    bool climbs;
  };
  for (const Case& c : {Case{"gentle", 30, true}, Case{"steep", 60, false}}) {
    SCOPED_TRACE(c.what);
    cc->transform().SetPosition({0, 1.2f, 0});
    Settle();
    SceneObject* ramp = Object("Ramp", {4, 0, 0});
    ramp->transform().SetRotation(Quaternion::Euler(0, 0, c.degrees));
    ramp->AddComponent<BoxCollider>()->size = {6, 0.2f, 4};
    Walk(60, {0.1f, 0, 0});
    const float climbed = Bottom();
    if (c.climbs) {
      EXPECT_GT(climbed, 0.5f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(climbed, 0.35f);  // at most a step's worth
    }
    SceneObject::Destroy(ramp);
    Steps(1);
  }
}

TEST_F(ControllerTest, FallsWhenWalkingOffALedgeAndIsNotGroundedInTheAir) {
  cc->transform().SetPosition({0, 5, 0});  // placed without collision
  EXPECT_NEAR(cc->transform().Position().y, 5, 1e-6f);
  cc->Move({0, -0.01f, 0});
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_EQ(cc->collisionFlags(), CollisionNone);
  for (int i = 0; i < 60; ++i) cc->Move({0, -0.2f, 0});
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Bottom(), cc->skinWidth, 0.01f);
}

TEST_F(ControllerTest, HitsCeilingsAndIgnoresItsOwnParts) {
  Box("Ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});  // underside at 2.4; the capsule's top is at about 2.08
  SceneObject* hat = Object("Hat", cc->transform().Position() + Vector3{0, 1, 0}, 0, &cc->sceneObject());
  hat->AddComponent<SphereCollider>()->radius = 0.3f;  // part of the player: never in the way
  const CollisionFlags flags = cc->Move({0, 1, 0});
  EXPECT_TRUE(flags & CollisionAbove);
  EXPECT_NEAR(cc->WorldCenter().y + cc->WorldHeight() * 0.5f, 2.4f - cc->skinWidth, 0.02f);
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(ControllerTest, PushesOutOfWhatWasPlacedOverlappingIt) {
  Box("Crate", {0.8f, 0.5f, 0}, {1, 1, 1});  // overlaps the capsule by 0.2 m
  cc->Move({0, -0.05f, 0});
  EXPECT_LT(cc->transform().Position().x, 0.3f - 0.5f + 0.01f);
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerTest, SwitchedOffControllerNeitherMovesNorBlocks) {
  cc->SetEnabled(false);
  const Vector3 p = cc->transform().Position();
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionNone);
  EXPECT_EQ(cc->transform().Position(), p);
  EXPECT_FALSE(Physics::Raycast(p + Vector3{0, 5, 0}, {0, -1, 0}, 4.5f));
  cc->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(p + Vector3{0, 5, 0}, {0, -1, 0}, 4.5f));
}

}  // namespace
}  // namespace peck::test
