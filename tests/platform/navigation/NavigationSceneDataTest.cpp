// The walkable surface as a level's scene data makes it: static colliders on the walkable layers, area
// overrides, and agents tuned by their fields.
#include <gtest/gtest.h>

#if __has_include("platform/physics/Collider.h")

#include <cmath>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

TEST(NavigationSceneDataTest, BakesStaticCollidersOfWalkableLayersWithTheirAreas) {
  World world;
  world.settings().layerNames[8] = "Ground";
  world.settings().layerNames[9] = "Props";
  SceneLoader loader(world, PECK_CONTENT_DIR);
  // Ground and a wall on "Ground"; a crate on "Props" (not baked); a mud patch of area 3; a falling box
  // with a body (not static, not baked).
  const SceneLoadResult result = loader.LoadText(R"(
objects:
  - name: Level
    components:
      NavigationSurface: {agentRadius: 0.5, layerMask: [Ground], defaultArea: 0}
  - name: Floor
    layer: Ground
    transform: {position: [0, -0.5, 0]}
    components: {BoxCollider: {size: [20, 1, 20]}}
  - name: Wall
    layer: Ground
    transform: {position: [0, 1, 0]}
    components: {BoxCollider: {size: [12, 2, 0.5]}}
  - name: Crate
    layer: Props
    transform: {position: [0, 1, 6]}
    components: {BoxCollider: {size: [2, 2, 2]}}
  - name: Mud
    layer: Ground
    transform: {position: [0, 0.01, -6]}
    components:
      NavigationArea: {area: 3}
      BoxCollider: {size: [4, 0.02, 4]}
  - name: Falling
    layer: Ground
    transform: {position: [6, 1, 6]}
    components: {Rigidbody: {}, BoxCollider: {size: [2, 2, 2]}}
  - name: Walker
    transform: {position: [0, 0, -3]}
    components:
      NavMeshAgent: {speed: 5, stoppingDistance: 0.4, avoidancePriority: 20, areaMask: -1}
)",
                                                 "level.yaml");
  ASSERT_TRUE(result) << result.error;
  world.Frame(1.0f / 72);
  Navigation& nav = world.Service<Navigation>();
  ASSERT_TRUE(nav.HasSurface()) << nav.LastBakeError();

  NavMeshHit hit;
  // The wall top is too narrow to stand on, so the surface near it lies on the floor.
  ASSERT_TRUE(nav.SamplePosition({0, 1, 0}, hit, 3, kNavAllAreas));
  EXPECT_NEAR(hit.position.y, 0, 0.1f);
  EXPECT_GT(std::abs(hit.position.z), 0.6f);
  // The crate and the falling box are not part of the surface: the floor runs under them.
  ASSERT_TRUE(nav.SamplePosition({0, 0, 6}, hit, 0.2f, kNavAllAreas));
  ASSERT_TRUE(nav.SamplePosition({6, 0, 6}, hit, 0.2f, kNavAllAreas));
  // The mud has its own area.
  ASSERT_TRUE(nav.SamplePosition({0, 0, -6}, hit, 0.2f, kNavAllAreas));
  EXPECT_EQ(hit.mask, 1 << 3);

  SceneObject* walker = world.Find("Walker");
  ASSERT_NE(walker, nullptr);
  NavMeshAgent* agent = walker->GetComponent<NavMeshAgent>();
  EXPECT_EQ(agent->speed, 5.0f);
  EXPECT_EQ(agent->avoidancePriority, 20);
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({0, 0, 3}));
  bool arrived = false;
  for (int i = 0; i < 20 * 72 && !arrived; ++i) {
    world.Frame(1.0f / 72);
    arrived = !agent->pathPending() && agent->remainingDistance() < agent->stoppingDistance;
  }
  EXPECT_TRUE(arrived);
}

}  // namespace
}  // namespace peck

#endif
