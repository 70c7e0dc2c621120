// The pooler and its pools as a level's scene data sets them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/GenericScripts.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

namespace fs = std::filesystem;

TEST(PoolerSceneDataTest, PoolsTheirTemplatesAndPlacedObjectsFromSceneData) {
  // mkdtemp replaces the six X's in place and needs a writable buffer, so the pattern is a
  // std::string passed through data(); afterwards it holds the real folder name.
  std::string pattern = (fs::temp_directory_path() / "peck-pool-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path content = pattern;
  fs::create_directories(content / "templates");
  // The temporary stream closes at the end of this statement, so the template is complete on disk
  // before the loader looks for it.
  std::ofstream(content / "templates" / "Bread.yaml") << "name: Bread\ncomponents:\n  PoolId: {}\n";

  World world;
  SceneLoader loader(world, content.string());
  const SceneLoadResult result = loader.LoadText(R"(
objects:
  - name: Scripts
    components: {GenericScripts: {}}
  - name: Placeholder
    id: placeholder
  - name: PlacedBread
    id: placed
    components: {PoolId: {poolId: -1}}
  - name: Pooler
    components:
      ObjectPooler:
        nullObject: placeholder
        poolItems:
          - {poolObject: {template: Bread}, amount: 2, shouldExpand: true, pooledObjects: [placed]}
)",
                                                 "level.yaml");
  ASSERT_TRUE(result) << result.error;
  world.Frame(1.0f / 72);

  ObjectPooler* pooler = ObjectPooler::Instance();
  // Fatal, because the next lines dereference the pooler.
  ASSERT_NE(pooler, nullptr);
  ASSERT_EQ(pooler->poolItems.size(), 1u);
  const ObjectPoolItem& bread = pooler->poolItems[0];
  EXPECT_TRUE(bread.shouldExpand);
  EXPECT_EQ(pooler->nullObject->Name(), "Placeholder");
  // The placed bread plus the amount of 2 copies makes 3; the placed one comes first.
  ASSERT_EQ(bread.pooledObjects.size(), 3u);
  EXPECT_EQ(bread.pooledObjects[0]->Name(), "PlacedBread");
  // The id is the pool's index in poolItems, so the placed object's -1 from the scene has been
  // overwritten with 0.
  for (const auto& copy : bread.pooledObjects) EXPECT_EQ(copy->GetComponent<PoolId>()->poolId, 0);
  EXPECT_EQ(bread.activeObjects.size(), 1u) << "the placed bread is switched on";
  EXPECT_NE(GenericScripts::Instance(), nullptr);
  fs::remove_all(content);
}

}  // namespace
}  // namespace peck
