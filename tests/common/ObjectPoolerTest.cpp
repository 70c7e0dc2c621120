/*
 * Fills pools of copies from templates, hands copies out and takes them back, checking the two
 * lists of a pool after each step. The pooled list holds the pool's members and the active list
 * those handed out. Whether a copy is free depends on its active flag, so a caller has to switch
 * it on after taking it. Pools are filled in the first frame, so tests add them before they step
 * the world. A return switches the copy off, or destroys it when the pool has grown past its
 * amount.
 */
#include "common/ObjectPooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/PoolId.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace peck {
namespace {

class ObjectPoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetCapture([this](long, LogLevel level, std::string_view message) {
      logged.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
    });
    // The placeholder is what a pool hands out when it is exhausted and may not grow, so callers
    // get an object and not null.
    placeholder = SceneObject::Create("Placeholder");
    SceneObject* holder = SceneObject::Create("Pooler");
    pooler = holder->AddComponent<ObjectPooler>();
    pooler->nullObject = placeholder;
  }
  // The lambda points to this fixture, so it must not outlive it.
  void TearDown() override { Debug::SetCapture({}); }

  // Copies get their PoolId from the template, and the pooler writes the pool's number into it.
  // The object is marked as a template last, once it is complete.
  SceneObject* Template(const std::string& name) {
    SceneObject* t = SceneObject::Create(name);
    t->AddComponent<PoolId>();
    world.MarkTemplate(*t);
    return t;
  }
  // The reference points into a vector, so a further AddPool can leave it dangling. Tests with two
  // pools use the reference of the last one or go by index.
  ObjectPoolItem& AddPool(const std::string& name, int amount, bool shouldExpand) {
    ObjectPoolItem item;
    item.poolObject = Template(name);
    item.amount = amount;
    item.shouldExpand = shouldExpand;
    pooler->poolItems.push_back(item);
    return pooler->poolItems.back();
  }
  // Takes a copy and switches it on, as every caller does once it has placed it.
  SceneObject* TakeAndActivate(ObjectPoolItem& item) {
    SceneObject* go = pooler->GetPooledObject(item);
    go->SetActive(true);
    return go;
  }
  // Plain pointers make the lists comparable in order. A destroyed object would show up as null.
  static std::vector<SceneObject*> Objects(const std::vector<Ref<SceneObject>>& list) {
    std::vector<SceneObject*> out;
    for (const auto& r : list) out.push_back(r.Get());
    return out;
  }

  World world;
  std::vector<std::string> logged;
  SceneObject* placeholder = nullptr;
  ObjectPooler* pooler = nullptr;
};

// A copy's poolId is the index of its pool in poolItems, so Bread gets 0 and Egg gets 1. The
// template keeps -1, the value of an object that belongs to no pool.
TEST_F(ObjectPoolerTest, FillsEveryPoolOnFirstFrameWithInactiveRegisteredCopies) {
  AddPool("Bread", 2, false);
  AddPool("Egg", 3, false);
  EXPECT_EQ(ObjectPooler::Instance(), pooler);
  EXPECT_TRUE(pooler->poolItems[0].pooledObjects.empty()) << "pools fill on the first frame, not on creation";
  world.Frame(1.0f / 72);

  for (int pool = 0; pool < 2; ++pool) {
    const ObjectPoolItem& item = pooler->poolItems[static_cast<std::size_t>(pool)];
    ASSERT_EQ(item.pooledObjects.size(), static_cast<std::size_t>(item.amount));
    EXPECT_TRUE(item.activeObjects.empty());
    for (const auto& copy : item.pooledObjects) {
      ASSERT_TRUE(copy);
      EXPECT_FALSE(copy->ActiveSelf());
      EXPECT_FALSE(copy->IsTemplate());
      EXPECT_EQ(copy->Name(), item.poolObject->Name());
      EXPECT_EQ(copy->GetComponent<PoolId>()->poolId, pool);
    }
  }
  EXPECT_EQ(pooler->poolItems[0].poolObject->GetComponent<PoolId>()->poolId, -1) << "the template stays unregistered";
}

TEST_F(ObjectPoolerTest, TakeHandsOutTheFirstFreeCopyAndKeepsNoMarkUntilActivated) {
  ObjectPoolItem& bread = AddPool("Bread", 2, false);
  world.Frame(1.0f / 72);
  SceneObject* first = bread.pooledObjects[0].Get();
  SceneObject* second = bread.pooledObjects[1].Get();

  SceneObject* taken = pooler->GetPooledObject(bread);
  EXPECT_EQ(taken, first);
  EXPECT_FALSE(taken->ActiveSelf()) << "placing and activating is the caller's job";
  // Not activated yet, so the same copy is still free: it comes again and stands twice in the active list.
  EXPECT_EQ(pooler->GetPooledObject(bread), first);
  EXPECT_EQ(Objects(bread.activeObjects), (std::vector<SceneObject*>{first, first}));

  first->SetActive(true);
  EXPECT_EQ(pooler->GetPooledObject(bread), second);
  EXPECT_TRUE(logged.empty());
}

// Neither list changes on a failed take: the placeholder is not entered as handed out, so it need
// not be given back. The error is repeated for each failed take.
TEST_F(ObjectPoolerTest, ExhaustedPoolThatMayNotGrowLogsAndHandsOutTheNullObjectEachTime) {
  ObjectPoolItem& bread = AddPool("Bread", 1, false);
  world.Frame(1.0f / 72);
  TakeAndActivate(bread);

  EXPECT_EQ(pooler->GetPooledObject(bread), placeholder);
  EXPECT_EQ(pooler->GetPooledObject(bread), placeholder);
  EXPECT_EQ(logged, (std::vector<std::string>{"error: out of Bread", "error: out of Bread"}));
  EXPECT_EQ(bread.pooledObjects.size(), 1u);
  EXPECT_EQ(bread.activeObjects.size(), 1u);
}

// Cloud is the second pool, hence poolId 1. With an amount of 0 the first frame makes nothing, and
// the copy made on demand is entered in both lists at once.
TEST_F(ObjectPoolerTest, EmptyGrowingPoolMakesItsFirstCopyOnTakeAndDestroysItOnReturn) {
  AddPool("Bread", 0, false);
  ObjectPoolItem& clouds = AddPool("Cloud", 0, true);
  world.Frame(1.0f / 72);
  EXPECT_TRUE(clouds.pooledObjects.empty());

  SceneObject* cloud = pooler->GetPooledObject(clouds);
  ASSERT_NE(cloud, nullptr);
  EXPECT_NE(cloud, placeholder);
  EXPECT_FALSE(cloud->ActiveSelf());
  EXPECT_EQ(cloud->GetComponent<PoolId>()->poolId, 1);
  EXPECT_EQ(Objects(clouds.pooledObjects), (std::vector<SceneObject*>{cloud}));
  EXPECT_EQ(Objects(clouds.activeObjects), (std::vector<SceneObject*>{cloud}));

  Ref<SceneObject> ref(cloud);
  cloud->SetActive(true);
  pooler->DropPooledObject(clouds, cloud);
  // The entries go during the call, while the object itself lives until the next frame. No later
  // take can therefore meet a copy that is about to be destroyed.
  EXPECT_TRUE(clouds.pooledObjects.empty());
  EXPECT_TRUE(clouds.activeObjects.empty());
  world.Frame(1.0f / 72);
  EXPECT_FALSE(ref) << "a copy beyond the pool's amount is destroyed when it comes back";
  EXPECT_TRUE(logged.empty());
}

// The amount is 1 and three copies exist. Returning c finds 3 in the pool and destroys it,
// returning a finds 2 and destroys it, and b is the one left, so it is switched off and kept for
// the next take.
TEST_F(ObjectPoolerTest, GrownPoolDestroysTheFirstCopiesThatComeBackAndKeepsTheRest) {
  ObjectPoolItem& bread = AddPool("Bread", 1, true);
  world.Frame(1.0f / 72);
  SceneObject* a = TakeAndActivate(bread);
  SceneObject* b = TakeAndActivate(bread);
  SceneObject* c = TakeAndActivate(bread);
  ASSERT_EQ(bread.pooledObjects.size(), 3u);
  Ref<SceneObject> ra(a), rb(b), rc(c);

  // Whichever copy comes back first goes, until the pool is back at its amount.
  pooler->DropPooledObject(bread, c);
  pooler->DropPooledObject(bread, a);
  pooler->DropPooledObject(bread, b);
  world.Frame(1.0f / 72);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc);
  ASSERT_TRUE(rb);
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_EQ(Objects(bread.pooledObjects), (std::vector<SceneObject*>{b}));
  EXPECT_TRUE(bread.activeObjects.empty());
  EXPECT_EQ(pooler->GetPooledObject(bread), b);
}

// The first frame adds one made copy behind the two listed objects, giving three. The listed ones
// get their pool number like any copy, and the one that is on goes straight into the active list.
TEST_F(ObjectPoolerTest, ObjectsListedBySceneDataJoinThePoolAndThoseSwitchedOnCountAsHandedOut) {
  ObjectPoolItem& bread = AddPool("Bread", 1, false);
  SceneObject* placedOn = SceneObject::Create("PlacedBread");
  placedOn->AddComponent<PoolId>();
  SceneObject* placedOff = SceneObject::Create("HiddenBread");
  placedOff->AddComponent<PoolId>();
  placedOff->SetActive(false);
  bread.pooledObjects = {placedOn, placedOff};
  world.Frame(1.0f / 72);

  ASSERT_EQ(bread.pooledObjects.size(), 3u);
  SceneObject* copy = bread.pooledObjects[2].Get();
  EXPECT_EQ(Objects(bread.activeObjects), (std::vector<SceneObject*>{placedOn}));
  EXPECT_EQ(placedOn->GetComponent<PoolId>()->poolId, 0);
  EXPECT_EQ(placedOff->GetComponent<PoolId>()->poolId, 0);

  // The pool holds three objects although it was asked for one, yet the return destroys nothing:
  // objects placed by the scene are not treated as surplus.
  pooler->DropPooledObject(bread, placedOn);
  EXPECT_FALSE(placedOn->ActiveSelf());
  EXPECT_TRUE(bread.activeObjects.empty());
  EXPECT_EQ(Objects(bread.pooledObjects), (std::vector<SceneObject*>{placedOn, placedOff, copy}));
  EXPECT_EQ(pooler->GetPooledObject(bread), placedOn);
}

// Being in the active list is what marks an object as handed out. An amount of 0 is the sharpest
// case, as a real return would destroy the object here.
TEST_F(ObjectPoolerTest, GivingBackAnObjectThatIsNotHandedOutOnlySwitchesItOff) {
  ObjectPoolItem& bread = AddPool("Bread", 0, true);
  world.Frame(1.0f / 72);
  SceneObject* handed = TakeAndActivate(bread);
  SceneObject* stranger = SceneObject::Create("Stranger");

  // The pool is above its amount, yet an object it did not hand out is neither destroyed nor counted.
  pooler->DropPooledObject(bread, stranger);
  world.Frame(1.0f / 72);
  EXPECT_FALSE(stranger->ActiveSelf());
  EXPECT_FALSE(stranger->IsMarkedForDestruction());
  EXPECT_EQ(Objects(bread.pooledObjects), (std::vector<SceneObject*>{handed}));
  EXPECT_EQ(Objects(bread.activeObjects), (std::vector<SceneObject*>{handed}));
}

// The copy is not switched on between the takes, so it is handed out twice and stands twice in the
// active list. A single return has to remove both entries.
TEST_F(ObjectPoolerTest, DestroyedCopyTakenTwiceLeavesNoEntryBehind) {
  ObjectPoolItem& bread = AddPool("Bread", 0, true);
  world.Frame(1.0f / 72);
  SceneObject* go = pooler->GetPooledObject(bread);
  EXPECT_EQ(pooler->GetPooledObject(bread), go);
  pooler->DropPooledObject(bread, go);
  EXPECT_TRUE(bread.pooledObjects.empty());
  EXPECT_TRUE(bread.activeObjects.empty()) << "no reference to a destroyed copy may stay in the active list";
}

TEST_F(ObjectPoolerTest, CopyDestroyedFromOutsideIsNotHandedOut) {
  ObjectPoolItem& bread = AddPool("Bread", 2, false);
  world.Frame(1.0f / 72);
  SceneObject* second = bread.pooledObjects[1].Get();
  // Once the frame has passed, the first entry refers to nothing. The search must step over it and
  // go on to the second copy, not return null.
  SceneObject::Destroy(bread.pooledObjects[0].Get());
  world.Frame(1.0f / 72);
  EXPECT_EQ(pooler->GetPooledObject(bread), second);
}

// DestroyError both logs the warning and destroys the object it sits on; no pooler is asked. The
// Ref shows that the object is gone after the frame.
TEST_F(ObjectPoolerTest, UnregisteredObjectIsDestroyedWithAWarning) {
  SceneObject* stray = SceneObject::Create("Stray");
  PoolId* id = stray->AddComponent<PoolId>();
  EXPECT_EQ(id->poolId, -1);
  Ref<SceneObject> ref(stray);
  id->DestroyError();
  world.Frame(1.0f / 72);
  EXPECT_FALSE(ref);
  EXPECT_EQ(logged, (std::vector<std::string>{"warning: ITEM NOT REGISTERED IN POOLER IS BEING DESTROYED"}));
}

// The newest pooler takes over as soon as it is added, without a frame, so a caller should not
// keep an earlier result of Instance.
TEST_F(ObjectPoolerTest, NewerPoolerReplacesTheInstance) {
  SceneObject* other = SceneObject::Create("Pooler2");
  ObjectPooler* newer = other->AddComponent<ObjectPooler>();
  EXPECT_EQ(ObjectPooler::Instance(), newer);
}

}  // namespace
}  // namespace peck
