// The grandma's handle on the things she throws, as the pickup template wires it.
#include "grandma/GrandmaItem.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ObjectPooler.h"
#include "match/Item.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

TEST(GrandmaItemTest, APooledPickupAnswersTheGrabAndThrowHooks) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult result = loader.LoadText("objects:\n  - template: pickup-pool\n", "level.yaml");
  ASSERT_TRUE(result) << result.error;
  // The pooler fills its pools on its first frame; before that there is no copy to hand out.
  world.Frame(1.0f / 72);
  ObjectPooler* pooler = ObjectPooler::Instance();
  ASSERT_NE(pooler, nullptr);
  SceneObject* go = pooler->GetPooledObject(pooler->poolItems.at(0));
  // Placed before being switched on, because activation at once runs the item's check for having
  // left the play volume.
  go->transform().SetPosition({0, 1, 0});
  go->SetActive(true);
  auto* handle = go->GetComponent<GrandmaItem>();
  ASSERT_NE(handle, nullptr);
  Item* item = go->GetComponent<Item>();

  handle->CallGrab();
  EXPECT_TRUE(item->isGrabbed);
  // This flag tells the grandma's grab from a pigeon's, which leaves it false. It shows that the
  // template connects the hook to the right operation on Item.
  EXPECT_TRUE(item->isStatic);
  EXPECT_TRUE(item->rigid->isKinematic);
  handle->CallThrow();
  EXPECT_FALSE(item->isGrabbed);
  EXPECT_FALSE(item->rigid->isKinematic);
  EXPECT_TRUE(item->arrow->Enabled());
  EXPECT_TRUE(item->radar->ActiveSelf());
}

TEST(GrandmaItemTest, WithNothingConnectedTheCallsDoNothing) {
  World world;
  auto* handle = SceneObject::Create("Thing")->AddComponent<GrandmaItem>();
  int calls = 0;
  // With no listener on either hook, both calls must simply return.
  handle->CallGrab();
  handle->CallThrow();
  handle->Throw.AddListener([&] { ++calls; });
  // Only Throw has a listener, so a grab must leave the counter at 0: the two hooks fire
  // independently.
  handle->CallGrab();
  EXPECT_EQ(calls, 0);
  handle->CallThrow();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace peck
