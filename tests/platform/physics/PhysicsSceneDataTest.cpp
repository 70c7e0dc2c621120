// Colliders, bodies and controllers set up from scene data and copied from templates.

#include "platform/physics/PhysicsFixture.h"
#include "platform/scene/SceneLoader.h"

namespace peck::test {
namespace {

TEST_F(PhysicsTest, SceneDataSetsEveryPhysicsComponent) {
  // The scene text refers to this layer by name, so slot 8 gets its name before the text is
  // loaded.
  world.settings().layerNames[8] = "Walls";
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult result = loader.LoadText(R"(
objects:
  - name: Floor
    layer: Walls
    components:
      BoxCollider: {size: [20, 1, 20], center: [0, -0.5, 0]}
  - name: Zone
    transform: {position: [0, 1, 5]}
    components:
      SphereCollider: {radius: 1.5, isTrigger: true}
  - name: Crate
    transform: {position: [0, 3, 0]}
    components:
      CapsuleCollider: {radius: 0.25, height: 1.5, direction: 0}
      Rigidbody: {mass: 3, drag: 0.5, angularDrag: 0.1, useGravity: false, isKinematic: true, velocity: [1, 0, 0]}
  - name: Player
    transform: {position: [5, 1.1, 0]}
    components:
      CharacterController: {radius: 0.3, height: 1.6, skinWidth: 0.02, slopeLimit: 50, stepOffset: 0.25, center: [0, 0.1, 0]}
  - name: Ground
    transform: {position: [0, 0, 30]}
    components:
      MeshCollider: {vertices: [[-1, 0, -1], [1, 0, -1], [1, 0, 1], [-1, 0, 1]], triangles: [0, 2, 1, 0, 3, 2]}
)",
                                                 "physics.yaml");
  // Stops the test here on a failed load, since the lookups below are dereferenced without a
  // check.
  ASSERT_TRUE(result) << result.error;
  auto* crate = world.Find("Crate")->GetComponent<Rigidbody>();
  EXPECT_EQ(crate->mass, 3);
  EXPECT_EQ(crate->drag, 0.5f);
  EXPECT_EQ(crate->angularDrag, 0.1f);
  EXPECT_FALSE(crate->useGravity);
  EXPECT_TRUE(crate->isKinematic);
  EXPECT_EQ(world.Find("Crate")->GetComponent<CapsuleCollider>()->direction, 0);
  auto* cc = world.Find("Player")->GetComponent<CharacterController>();
  EXPECT_EQ(cc->slopeLimit, 50);
  EXPECT_EQ(cc->stepOffset, 0.25f);
  EXPECT_EQ(cc->skinWidth, 0.02f);

  RaycastHit hit;
  // At x = 9, z = 9 only the floor lies below. Its box is 1 high and centred at -0.5, so the top
  // face is at y = 0.
  ASSERT_TRUE(Physics::Raycast({9, 5, 9}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->sceneObject().Name(), "Floor");
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  // The zone is a trigger, so the ray has to ask for triggers. The sphere's top is at 1 + 1.5 =
  // 2.5, above the floor, which makes it the first hit.
  EXPECT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit, 10, LayerMask::Everything(), QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->sceneObject().Name(), "Zone");
  // Mask 1 holds layer 0 alone, which leaves out the floor on layer 8. At x = 0.6 the ray is
  // within the half length of 0.75 but outside the radius of 0.25, so an upright capsule would be
  // missed.
  EXPECT_TRUE(Physics::Raycast({0.6f, 5, 0}, {0, -1, 0}, hit, 10, LayerMask{1u}));  // capsule along x, 1.5 long
  EXPECT_EQ(hit.collider->sceneObject().Name(), "Crate");
  // The floor ends at z = 10, so only the mesh is here. The ray meets it on the diagonal its two
  // triangles share.
  EXPECT_TRUE(Physics::Raycast({0.5f, 5, 30.5f}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->sceneObject().Name(), "Ground");

  // A copy is a working copy: its own body and colliders.
  SceneObject* copy = SceneObject::Instantiate(*world.Find("Crate"), Vector3{10, 3, 0}, Quaternion::Identity());
  EXPECT_EQ(copy->GetComponent<Rigidbody>()->mass, 3);
  EXPECT_TRUE(Physics::Raycast({10.6f, 5, 0}, {0, -1, 0}, hit, 10, LayerMask{1u}));
  // Compares addresses, because a name could not tell the copy from its template.
  EXPECT_EQ(&hit.collider->sceneObject(), copy);
  // The crate and its copy are the two bodies; the character controller and the colliders without
  // a Rigidbody add none.
  EXPECT_EQ(PhysicsWorld::Of(world).BodyCount(), 2);
}

TEST_F(PhysicsTest, SceneDataRejectsUnknownPhysicsFields) {
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult result =
      loader.LoadText("objects:\n  - name: A\n    components:\n      Rigidbody: {mas: 2}\n", "bad.yaml");
  // A misspelt field fails the load instead of leaving the mass at its default.
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("mass"), std::string::npos) << result.error;  // the nearest known name
}

}  // namespace
}  // namespace peck::test
