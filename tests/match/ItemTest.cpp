#include "match/Item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "common/GenericScripts.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rendering/MeshRenderer.h"

namespace peck {
namespace {

constexpr float kDt = 0.125f;

// A level with a pooler whose pool 0 copies a pickup template: the pickup carries an Item, a PoolId, a
// body, a collider and an obstacle, and has a ring centre, a radar marker and an arrow below it.
class ItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wasEnabled = Debug::Enabled();
    Debug::SetCapture([this](long, LogLevel level, std::string_view message) {
      logged.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
    });
    SceneObject::Create("Scripts")->AddComponent<GenericScripts>();
    pooler = SceneObject::Create("Pooler")->AddComponent<ObjectPooler>();
    ObjectPoolItem pool;
    pool.poolObject = MakeTemplate(4, 1.5f);
    pool.amount = 1;
    pooler->poolItems.push_back(pool);
    world.Frame(kDt);  // the pooler fills its pool on its first frame
  }
  void TearDown() override {
    Debug::SetCapture({});
    Debug::SetEnabled(wasEnabled);
  }

  SceneObject* MakeTemplate(int slots, float radialScale) {
    SceneObject* t = SceneObject::Create("Pickup");
    t->AddComponent<PoolId>();
    auto* item = t->AddComponent<Item>();
    item->slots = slots;
    item->radialScale = radialScale;
    item->radialCenter = SceneObject::Create("Center", t);
    item->radar = SceneObject::Create("Radar", t);
    item->obstacle = t->AddComponent<NavMeshObstacle>();
    item->rigid = t->AddComponent<Rigidbody>();
    item->rigid->useGravity = false;  // pickups stay where a test puts them
    item->coll = t->AddComponent<SphereCollider>();
    item->sound = t->AddComponent<SoundManager>();
    // Sounds 0 (impact), 1 (throw) and 2 (peck), each on a source of its own. The impact's pitch follows
    // its value: speeds 0 to 10 m/s map onto pitches 0 to 2.
    for (int n = 0; n < 3; ++n) {
      AudioElement e;
      e.clips = {&clip};
      auto* source = t->AddComponent<AudioSource>();
      source->playOnAwake = false;
      e.sources = {source};
      item->sound->audios.push_back(e);
    }
    AudioElement& impact = item->sound->audios[0];
    impact.pitchByValue = true;
    impact.valueMax = 10;
    impact.pitchRange = 2;
    item->arrow = SceneObject::Create("Arrow", t)->AddComponent<MeshRenderer>();
    world.MarkTemplate(*t);
    return t;
  }
  ObjectPoolItem& Pool() { return pooler->poolItems[0]; }
  // Takes the pickup from its pool, places it and switches it on, as the grandma does.
  Item* HandOut(Vector3 position = {0, 1, 0}) {
    SceneObject* go = pooler->GetPooledObject(Pool());
    go->transform().SetPosition(position);
    go->SetActive(true);
    return go->GetComponent<Item>();
  }
  bool InPool(const Item* item) const {
    const auto& active = pooler->poolItems[0].activeObjects;
    return !item->sceneObject().ActiveSelf() &&
           std::find(active.begin(), active.end(), Ref<SceneObject>(&item->sceneObject())) == active.end();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }

  // Whether sound `n` of the pickup's set is playing.
  static bool Playing(Item* item, int n) {
    const AudioSource* source = item->sound->audios[static_cast<std::size_t>(n)].sourceOut.Get();
    return source && source->IsPlaying();
  }

  World world;
  AudioClip clip{"tick", 0.5f};
  bool wasEnabled = true;
  std::vector<std::string> logged;
  ObjectPooler* pooler = nullptr;
};

TEST_F(ItemTest, SlotRingIsBuiltOnceUnderTheCentreAndKeepsItsWorldOrientation) {
  Item* item = HandOut();
  ASSERT_EQ(item->radials.size(), 4u);
  const Vector3 expected[] = {{0, 0, 1.5f}, {1.5f, 0, 0}, {0, 0, -1.5f}, {-1.5f, 0, 0}};
  SceneObject* center = item->radialCenter.Get();
  for (int i = 0; i < 4; ++i) {
    SceneObject* slot = item->radials[static_cast<std::size_t>(i)].slot.Get();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Name(), "RS" + std::to_string(i));
    EXPECT_EQ(slot->Parent(), center);
    EXPECT_LT(Vector3::Distance(slot->transform().LocalPosition(), expected[i]), 1e-5f) << "slot " << i;
  }

  // However the pickup tumbles, the next physics step turns the ring back to the world's axes.
  item->transform().SetRotation(Quaternion::Euler(30, 70, 10));
  Frames(2);  // physics-step calls begin once the pickup has had its first frame
  EXPECT_LT(Quaternion::Angle(center->transform().Rotation(), Quaternion::Identity()), 1e-3f);
}

TEST_F(ItemTest, ThreeSlotsFollowAtEqualAnglesAndAPickupWithoutCentreHasNone) {
  SceneObject* three = SceneObject::Create("Three");
  three->SetActive(false);  // creation waits for the first activation, after the fields are set
  auto* ring = three->AddComponent<Item>();
  ring->slots = 3;
  ring->radialCenter = SceneObject::Create("Center", three);
  three->SetActive(true);
  ASSERT_EQ(ring->radials.size(), 3u);
  EXPECT_LT(Vector3::Distance(ring->radials[1].slot->transform().LocalPosition(), {0.8660254f, 0, -0.5f}), 1e-5f);
  EXPECT_LT(Vector3::Distance(ring->radials[2].slot->transform().LocalPosition(), {-0.8660254f, 0, -0.5f}), 1e-5f);

  auto* bare = SceneObject::Create("Bare")->AddComponent<Item>();
  bare->slots = 4;
  bare->sceneObject().SetActive(true);
  EXPECT_TRUE(bare->radials.empty());
}

TEST_F(ItemTest, ClaimedSlotsAreFreeAgainOnTheNextHandOutAndTheRingIsReused) {
  Item* item = HandOut();
  const Ref<SceneObject> firstSlot = item->radials[0].slot;
  item->radials[0].SetBusy();
  item->radials[2].SetBusy();
  item->hp = 1;
  item->RemoveFromPool();
  ASSERT_TRUE(InPool(item));

  Item* again = HandOut();
  ASSERT_EQ(again, item) << "a pool of one hands out the same copy";
  for (const Item::RadialSlot& radial : again->radials) EXPECT_FALSE(radial.busy);
  EXPECT_EQ(again->radials.size(), 4u);
  EXPECT_EQ(again->radials[0].slot, firstSlot) << "slots are made once, on creation";
  EXPECT_EQ(again->radialCenter->transform().ChildCount(), 4);
  EXPECT_EQ(again->hp, again->setHp);
}

TEST_F(ItemTest, LostPickupGoesBackAtTheNextStepOfItsWatch) {
  struct Case {
    Vector3 position;
    bool lost;
  };
  const Case cases[] = {
      {{0, -0.1f, 0}, true},    // below the death plane (0)
      {{0, 0, 0}, false},       // on it
      {{1000, 0, 0}, false},    // exactly 1000 stays
      {{-1000, 5, 1000}, false},
      {{1000.5f, 0, 0}, true},
      {{-1000.5f, 0, 0}, true},
      {{0, 0, 1000.5f}, true},
      {{0, 0, -1000.5f}, true},
      {{0, 1000, 0}, false},
      {{0, 1000.5f, 0}, true},
  };
  for (const Case& c : cases) {
    Item* item = HandOut();
    item->transform().SetPosition(c.position);
    Frames(1);
    EXPECT_EQ(InPool(item), c.lost) << c.position.x << ", " << c.position.y << ", " << c.position.z;
    if (!c.lost) item->RemoveFromPool();
  }

  // Handed out already outside the play volume: the watch's first step runs at once and gives it back.
  Item* item = HandOut({0, -5, 0});
  EXPECT_TRUE(InPool(item));
  EXPECT_EQ(item->transform().LocalScale(), Vector3::One());
  Frames(1);
  EXPECT_TRUE(InPool(item));
}

TEST_F(ItemTest, GivingBackBringsTheRadarHomeOrDestroysAnUnpooledPickup) {
  Item* item = HandOut();
  SceneObject* marker = item->radar.Get();
  SceneObject* hud = SceneObject::Create("Hud");
  marker->transform().SetParent(&hud->transform());
  marker->SetActive(true);
  item->RemoveFromPool();
  EXPECT_TRUE(InPool(item));
  EXPECT_EQ(marker->Parent(), &item->sceneObject()) << "the marker comes back under the pickup";
  EXPECT_FALSE(marker->ActiveSelf());

  // Never pooled: destroyed at the end of the frame, without a message, and its marker with it even
  // when the marker lives elsewhere.
  SceneObject* loose = SceneObject::Create("Loose");
  loose->AddComponent<PoolId>();
  auto* unpooled = loose->AddComponent<Item>();
  SceneObject* looseMarker = SceneObject::Create("LooseRadar", hud);
  unpooled->radar = looseMarker;
  const Ref<SceneObject> looseRef(loose), markerRef(looseMarker);
  logged.clear();
  unpooled->RemoveFromPool();
  Frames(1);
  EXPECT_FALSE(looseRef);
  EXPECT_FALSE(markerRef);
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(ItemTest, GrabDropAndTheGrandmasHandSwitchHeldStateObstacleAndHooks) {
  Item* item = HandOut();
  int grabs = 0, drops = 0;
  item->GrabEvent.AddListener([&] { ++grabs; });
  item->DropEvent.AddListener([&] { ++drops; });
  SceneObject* pigeon = SceneObject::Create("Pigeon");

  // Held: body kinematic, obstacle and collider off. Free: the reverse.
  struct Step {
    const char* name;
    void (*act)(Item&, SceneObject*);
    bool isGrabbed, isStatic, heldByPigeon;
    int grabs, drops;
  };
  const Step steps[] = {
      {"Grab", [](Item& i, SceneObject* p) { i.Grab(p); }, true, false, true, 1, 0},
      {"Drop", [](Item& i, SceneObject*) { i.Drop(); }, false, false, false, 1, 1},
      {"GrandmaGrab", [](Item& i, SceneObject*) { i.GrandmaGrab(); }, true, true, false, 2, 1},
      {"GrandmaThrow", [](Item& i, SceneObject*) { i.GrandmaThrow(); }, false, false, false, 2, 2},
  };
  for (const Step& s : steps) {
    s.act(*item, pigeon);
    EXPECT_EQ(item->isGrabbed, s.isGrabbed) << s.name;
    EXPECT_EQ(item->isStatic, s.isStatic) << s.name;
    EXPECT_EQ(item->grabber.Get(), s.heldByPigeon ? pigeon : nullptr) << s.name;
    EXPECT_EQ(item->rigid->isKinematic, s.isGrabbed) << s.name;
    EXPECT_EQ(item->obstacle->Enabled(), !s.isGrabbed) << s.name;
    EXPECT_EQ(item->coll->Enabled(), !s.isGrabbed) << s.name;
    EXPECT_EQ(grabs, s.grabs) << s.name;
    EXPECT_EQ(drops, s.drops) << s.name;
  }
  EXPECT_TRUE(item->radar->ActiveSelf()) << "the throw shows the radar marker";
  EXPECT_TRUE(Playing(item, 1)) << "and plays the throw sound";
  EXPECT_TRUE(item->arrow->Enabled()) << "and the arrow";

  // A pigeon's grab between the grandma's grab and throw keeps isStatic: only the throw clears it.
  item->GrandmaGrab();
  item->Grab(pigeon);
  item->Drop();
  EXPECT_TRUE(item->isStatic);
}

TEST_F(ItemTest, ThrowWithoutRadarOrArrowStillSoundsAndDrops) {
  Item* item = HandOut();
  item->radar.Reset();
  item->arrow.Reset();
  item->GrandmaGrab();
  item->GrandmaThrow();
  EXPECT_TRUE(Playing(item, 1));
  EXPECT_EQ(item->sound->audios[1].pitchOut, 1) << "played with value 0";
  EXPECT_FALSE(item->isGrabbed);
  EXPECT_FALSE(item->isStatic);
  EXPECT_TRUE(item->coll->Enabled());
}

TEST_F(ItemTest, ImpactSoundTakesTheBodysSpeed) {
  Item* item = HandOut();
  item->rigid->velocity = {0, -6, 4.5f};  // 7.5 m/s
  item->OnContactEnter(Collision{});
  EXPECT_TRUE(Playing(item, 0));
  EXPECT_FLOAT_EQ(item->sound->audios[0].pitchOut, 1.5f);

  // Falling onto a floor: the contact itself sounds the impact.
  Item* falling = SceneObject::Instantiate(*Pool().poolObject)->GetComponent<Item>();
  falling->rigid->useGravity = true;
  falling->transform().SetPosition({5, 1, 0});
  SceneObject* floor = SceneObject::Create("Floor");
  floor->transform().SetPosition({5, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {4, 1, 4};
  for (int i = 0; i < 16 && !Playing(falling, 0); ++i) Frames(1);
  EXPECT_TRUE(Playing(falling, 0));
}

TEST_F(ItemTest, EachHandOutResetsHpHidesTheRadarAndPopsInAfterTheDelay) {
  Item* item = HandOut();
  item->scaleDelay = 0.25f;  // the wait was made on creation from the template's 0.25 s
  item->scaleTime = 0.5f;
  item->radar->SetActive(true);
  item->arrow->SetEnabled(true);
  item->hp = 0;
  item->RemoveFromPool();
  item->transform().SetLocalScale({0.3f, 0.3f, 0.3f});

  HandOut();
  EXPECT_EQ(item->hp, 3);
  EXPECT_FALSE(item->radar->ActiveSelf());
  EXPECT_FALSE(item->arrow->Enabled());
  Frames(1);
  EXPECT_EQ(item->transform().LocalScale().x, 0.3f) << "until the wait is over the pickup keeps its scale";
  Frames(1);
  EXPECT_EQ(item->transform().LocalScale().x, 0) << "the growth starts from 0";
  Frames(2);
  EXPECT_EQ(item->transform().LocalScale().x, 0.5f);

  // The growth runs on the shared scaling component: switching the pickup off does not stop it, and
  // deactivation leaves the pickup at scale 1 first.
  item->sceneObject().SetActive(false);
  EXPECT_EQ(item->transform().LocalScale().x, 1);
  Frames(1);
  EXPECT_EQ(item->transform().LocalScale().x, 0.75f);
}

}  // namespace
}  // namespace peck
