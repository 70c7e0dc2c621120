// The pickup template and its pool as the content folder ships them.
#include <gtest/gtest.h>

#include <string>

#include "audio/SoundManager.h"
#include "common/ObjectPooler.h"
#include "match/Item.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

// Loads the shipped settings, assets and pickup pool, takes one copy out and follows it through
// grab, throw and return. Loading comes first and stops the test on failure, since everything
// after it reads the loaded pool. The wiring checks compare the item's references with the copy's
// own components and children, so a reference still pointing at the template or at another copy
// fails.
TEST(PickupTemplateTest, PoolHandsOutPickupsWiredToTheirOwnPartsWithASlotRing) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  // The level is given as text, so the pool is the only object it asks for.
  const SceneLoadResult result = loader.LoadText("objects:\n  - template: pickup-pool\n", "level.yaml");
  ASSERT_TRUE(result) << result.error;
  world.Frame(1.0f / 72);

  ObjectPooler* pooler = ObjectPooler::Instance();
  ASSERT_NE(pooler, nullptr);
  ObjectPoolItem& pool = pooler->poolItems.at(0);
  // The copies exist before the first one is asked for.
  ASSERT_EQ(pool.pooledObjects.size(), 8u);
  SceneObject* go = pooler->GetPooledObject(pool);
  go->transform().SetPosition({0, 1, 0});
  go->SetActive(true);

  Item* item = go->GetComponent<Item>();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->coll.Get(), go->GetComponent<SphereCollider>());
  EXPECT_EQ(item->rigid.Get(), go->GetComponent<Rigidbody>());
  EXPECT_EQ(item->sound.Get(), go->GetComponent<SoundManager>());
  EXPECT_EQ(item->obstacle.Get(), go->GetComponent<NavMeshObstacle>());
  ASSERT_NE(item->arrow.Get(), nullptr);
  EXPECT_EQ(item->arrow->sceneObject().Parent(), go) << "the copy's own arrow, not the template's";
  ASSERT_NE(item->radar.Get(), nullptr);
  EXPECT_EQ(item->radar->Parent(), go);
  EXPECT_EQ(item->hp, 3);
  EXPECT_FALSE(item->arrow->Enabled());

  ASSERT_EQ(item->radials.size(), 4u);
  // Slot 1 of the four lies one unit along +x, measured from the ring's centre because the
  // position is local.
  EXPECT_EQ(item->radials[1].slot->Name(), "RS1");
  EXPECT_EQ(item->radials[1].slot->Parent(), item->radialCenter.Get());
  EXPECT_LT(Vector3::Distance(item->radials[1].slot->transform().LocalPosition(), {1, 0, 0}), 1e-5f);

  item->GrandmaGrab();
  EXPECT_TRUE(item->rigid->isKinematic);
  item->GrandmaThrow();
  EXPECT_TRUE(item->arrow->Enabled());
  EXPECT_TRUE(item->radar->ActiveSelf());
  // Stops here when no source was assigned, as the next line dereferences it.
  ASSERT_NE(item->sound->audios[1].sourceOut.Get(), nullptr);
  EXPECT_TRUE(item->sound->audios[1].sourceOut->IsPlaying());

  // Despite its name this hands the copy back: it is switched off and leaves the active list,
  // which is empty because no other copy was taken.
  item->RemoveFromPool();
  EXPECT_FALSE(go->ActiveSelf());
  EXPECT_TRUE(pool.activeObjects.empty());
}

}  // namespace
}  // namespace peck
