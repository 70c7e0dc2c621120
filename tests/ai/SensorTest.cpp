// Sensor volumes, area counters and the shared enemy facts, on the enemies' test level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AI_AreaSensor.h"
#include "ai/AI_Info.h"
#include "ai/AI_Target.h"
#include "ai/AiLevel.h"
#include "platform/physics/BoxCollider.h"

namespace peck {
namespace {

// Carries small tagged bodies into and out of trigger volumes and compares what the sensors then
// list or count. Mover makes a body at the parking spot, MoveTo places it and lets physics notice,
// and Listed turns one entry of the level's zone sensor into names that can be compared. Tests let
// two frames pass between making bodies and moving them, so that each one starts outside. The last
// test needs none of this and builds a bare world of its own.
class SensorTest : public test::AiLevel {
 protected:
  void SetUp() override {
    AiLevel::SetUp();
    SceneObject* zoneObject = Find("Zone");
    ASSERT_NE(zoneObject, nullptr);
    zone = zoneObject->GetComponent<AI_Target>();
    ASSERT_NE(zone, nullptr);
  }

  // A moving thing with a kinematic body and a ball collider, parked away from every volume.
  SceneObject* Mover(std::string name, std::string_view tag, std::string_view layer) {
    SceneObject* o = SceneObject::Create(std::move(name));
    o->SetTag(std::string(tag));
    o->SetLayer(Layer(layer));
    o->transform().SetPosition(kParked);
    // Kinematic, so gravity and contacts do not shift it and it stays where a test puts it.
    o->AddComponent<Rigidbody>()->isKinematic = true;
    o->AddComponent<SphereCollider>()->radius = 0.3f;
    return o;
  }
  void MoveTo(SceneObject* o, Vector3 at) {
    o->transform().SetPosition(at);
    Frames(2);  // at least one physics step
  }
  std::vector<std::string> Listed(int entry) const {
    std::vector<std::string> names;
    // A reference whose object is gone becomes "<gone>", so a stale entry fails the comparison
    // instead of being dereferenced.
    for (const Ref<SceneObject>& o : zone->targetElements[static_cast<std::size_t>(entry)].elements)
      names.push_back(o ? o->Name() : "<gone>");
    return names;
  }

  static constexpr Vector3 kParked{0, 0.5f, 0};
  // 16 m from the parking spot, so the two places cannot overlap.
  static constexpr Vector3 kInZone{0, 0.5f, -16};
  AI_Target* zone = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(SensorTest, ListsEachKindInEntryOrderAndForgetsWhatLeaves) {
  ASSERT_EQ(zone->targetElements.size(), 3u);
  EXPECT_EQ(zone->targetElements[1].tag, "pigeon");
  EXPECT_EQ(zone->targetElements[1].mask, LayerMask::Of({Layer("Pigeon")}));

  SceneObject* a = Mover("PigeonA", "pigeon", "Pigeon");
  SceneObject* b = Mover("PigeonB", "pigeon", "Pigeon");
  SceneObject* bread = Mover("Bread", "treat", "Item");
  // The next two each match the pigeon entry in only one respect: this one has the tag on another
  // layer, the other has the layer with another tag. Neither may be listed.
  SceneObject* wrongLayer = Mover("Stray", "pigeon", "Item");
  SceneObject* wrongTag = Mover("Untagged", "bread", "Pigeon");
  SceneObject* player = Mover("Player", "player", "Player");
  Frames(2);
  // PigeonB goes in before PigeonA, the reverse of their making, and each move runs its own
  // frames, so the order seen is that of entry.
  for (SceneObject* o : {b, a, bread, wrongLayer, wrongTag, player}) MoveTo(o, kInZone);
  EXPECT_EQ(Listed(0), Names{"Player"});
  EXPECT_EQ(Listed(1), (Names{"PigeonB", "PigeonA"})) << "in the order they entered";
  EXPECT_EQ(Listed(2), Names{"Bread"});

  MoveTo(b, {0, 0.5f, -10});
  EXPECT_EQ(Listed(1), Names{"PigeonA"});
  // Out of range is out of sight: a pigeon 4 m beyond the volume's edge is not listed.
  EXPECT_EQ(Listed(0), Names{"Player"});
}

TEST_F(SensorTest, AnObjectWithTwoCollidersIsListedTwiceUntilBothHaveLeft) {
  SceneObject* o = Mover("Wide", "pigeon", "Pigeon");
  auto* second = o->AddComponent<SphereCollider>();
  second->radius = 0.3f;
  // With the object at x 0 the balls sit at x 0 and 1, both inside the zone.
  second->center = {1, 0, 0};
  Frames(2);
  MoveTo(o, kInZone);
  EXPECT_EQ(Listed(1), (Names{"Wide", "Wide"}));
  // The first ball spans x 2.2 to 2.8 and is still inside; the second spans 3.2 to 3.8 and is out.
  // One exit removes one entry, so the list follows colliders rather than objects.
  MoveTo(o, {2.5f, 0.5f, -16});  // the second ball is past the edge at x 3
  EXPECT_EQ(Listed(1), Names{"Wide"});
  MoveTo(o, kParked);
  EXPECT_TRUE(Listed(1).empty());
}

TEST_F(SensorTest, SwitchingOffOrDestroyingInsideForgetsTheObjectAndASwitchedOffSensorEmpties) {
  SceneObject* off = Mover("Off", "pigeon", "Pigeon");
  SceneObject* gone = Mover("Gone", "pigeon", "Pigeon");
  SceneObject* stays = Mover("Stays", "pigeon", "Pigeon");
  Frames(2);
  for (SceneObject* o : {off, gone, stays}) MoveTo(o, kInZone);
  ASSERT_EQ(Listed(1), (Names{"Off", "Gone", "Stays"}));

  // Neither object is moved out of the zone, so the sensor has to drop them without seeing them
  // cross its edge.
  off->SetActive(false);
  SceneObject::Destroy(gone);
  Frames(2);
  EXPECT_EQ(Listed(1), Names{"Stays"});

  zone->sceneObject().SetActive(false);
  // Checked with no frame in between: switching the sensor off empties its lists at once, while
  // finding things again takes frames.
  EXPECT_TRUE(Listed(1).empty());
  // Switched on again, it finds what is inside anew.
  zone->sceneObject().SetActive(true);
  Frames(2);
  EXPECT_EQ(Listed(1), Names{"Stays"});
}

TEST_F(SensorTest, APigeonsOwnSensorNeverListsItsOwnBody) {
  SceneObject* pigeon = Mover("Self", "pigeon", "Pigeon");
  SceneObject* awareness = SceneObject::Create("Awareness", pigeon);
  awareness->SetLayer(Layer("Sensor"));
  auto* volume = awareness->AddComponent<SphereCollider>();
  volume->radius = 3;
  volume->isTrigger = true;
  auto* sensor = awareness->AddComponent<AI_Target>();
  // The pigeon's body matches the entry's tag and layer just as the other's does, so toAvoid is
  // what keeps it out.
  sensor->toAvoid = pigeon;
  AI_Target::SensorTarget pigeons;
  pigeons.mask = LayerMask::Of({Layer("Pigeon")});
  pigeons.tag = "pigeon";
  sensor->targetElements.push_back(pigeons);
  SceneObject* other = Mover("Other", "pigeon", "Pigeon");
  Frames(2);
  MoveTo(pigeon, {-5, 0.5f, 0});
  // 1 m away, well within the 3 m volume. Had the pigeon's own body been listed too, there would
  // be two entries.
  MoveTo(other, {-4, 0.5f, 0});
  ASSERT_EQ(sensor->targetElements[0].elements.size(), 1u);
  EXPECT_EQ(sensor->targetElements[0].elements[0].Get(), other);
}

TEST_F(SensorTest, AreaSensorCountsByTagAndFollowsTheTagAtExit) {
  auto* area = Find("Area")->GetComponent<AI_AreaSensor>();
  ASSERT_NE(area, nullptr);
  SceneObject* enemy = Mover("Enemy", "enemy", "Pigeon");
  SceneObject* bread = Mover("Bread", "bread", "Item");
  SceneObject* power = Mover("Power", "powerup", "Item");
  SceneObject* other = Mover("Other", "Untagged", "Default");
  Frames(2);
  for (SceneObject* o : {enemy, bread, power, other}) MoveTo(o, {-16, 0.5f, 16});
  // The untagged object is listed as well; zoneElement takes things that none of the counters
  // count.
  EXPECT_EQ(area->zoneElement.size(), 4u);
  EXPECT_EQ(area->enemyCount, 1);
  EXPECT_EQ(area->breadCount, 1);
  EXPECT_EQ(area->powerUpCount, 1);
  EXPECT_EQ(area->treatCount, 0);

  // The bread turns into a treat inside: it leaves as a treat and drives that count below zero.
  bread->SetTag("treat");
  MoveTo(bread, kParked);
  // Entry counted it as bread and exit as a treat, so breadCount stays at 1 with no bread inside.
  // The list goes by object, not by tag, and falls from 4 to 3 correctly. The counters can
  // therefore drift away from the list whenever a tag changes inside.
  EXPECT_EQ(area->breadCount, 1);
  EXPECT_EQ(area->treatCount, -1);
  EXPECT_EQ(area->zoneElement.size(), 3u);
}

TEST(AI_InfoTest, SwitchingOnForgetsTheChoicesAndFollowersButKeepsHealth) {
  World world;
  SceneObject* enemy = SceneObject::Create("Enemy");
  auto* info = enemy->AddComponent<AI_Info>();
  EXPECT_EQ(info->hp, 1);
  SceneObject* thing = SceneObject::Create("Thing");
  info->grabbedObject = thing;
  info->selectedActor = thing;
  info->selectedObject = thing;
  info->followers = {thing, thing};
  // Differs from the starting 1, so a reset to the default would show.
  info->hp = 3;
  enemy->SetActive(false);
  // Switching off and on is how a pooled object is used again; choices from its last use must not
  // survive it.
  enemy->SetActive(true);
  EXPECT_FALSE(info->grabbedObject);
  EXPECT_FALSE(info->selectedActor);
  EXPECT_FALSE(info->selectedObject);
  EXPECT_TRUE(info->followers.empty());
  EXPECT_EQ(info->hp, 3);
}

}  // namespace
}  // namespace peck
