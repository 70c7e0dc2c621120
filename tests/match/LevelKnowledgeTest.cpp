// The level knowledge's throw zones: the fullest and emptiest zones, and the players' distances to them.
#include "match/LevelKnowledge.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/AI_Target.h"
#include "common/ObjectPooler.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

// Fills throw zones with known numbers of objects, checks which are picked as emptiest and
// fullest, then checks the distances kept for a player. The fixture writes straight into the
// sensors' element lists, so its results follow from counts; the last test loads a level instead
// and lets a dropped bread reach a sensor by simulation. Extremes and distances point into the
// throwZones vector, so zones are added before either is worked out.
struct LevelKnowledgeTest : ::testing::Test {
  World world;
  LevelKnowledge* know = nullptr;
  // One object fills the lists many times over. The expected counts hold only if repeats are
  // counted one by one: {0, 2, 1, ...} must give three enemies, not two.
  SceneObject* filler = nullptr;

  void SetUp() override {
    know = SceneObject::Create("Level")->AddComponent<LevelKnowledge>();
    filler = SceneObject::Create("Something");
  }

  // A zone whose sensor holds `counts[i]` objects in list i (lists 0 to 6).
  void AddZone(std::array<int, 7> counts, Vector3 at = {}) {
    SceneObject* volume = SceneObject::Create("Zone");
    volume->transform().SetPosition(at);
    auto* sensor = volume->AddComponent<AI_Target>();
    sensor->targetElements.resize(7);
    for (std::size_t list = 0; list < counts.size(); ++list)
      for (int i = 0; i < counts[list]; ++i) sensor->targetElements[list].elements.emplace_back(filler);
    LevelKnowledge::ThrowZone zone;
    zone.radius = 2;
    zone.target = sensor;
    // Growing the vector may move the zones, so a pointer from Zone or zoneExtremes may not
    // outlast the next AddZone.
    know->throwZones.push_back(zone);
  }
  const LevelKnowledge::ThrowZone* Zone(int i) const { return &know->throwZones.at(i); }
};

TEST_F(LevelKnowledgeTest, ZoneExtremesCountEnemiesAndPickupsWithBreadWeighted) {
  //        list: 0 (not counted), 1-2 enemies, 3 bread, 4-6 other pickups
  AddZone({9, 1, 1, 1, 0, 0, 0});  // enemies 2, pickups 5 (one bread)
  // A bread counts as 5, so these four plain pickups rank below the single bread of the first
  // zone. Unweighted, this zone would be the fullest, with 4 against 1 and 2.
  AddZone({0, 0, 0, 0, 2, 1, 1});  // enemies 0, pickups 4
  AddZone({0, 2, 1, 1, 1, 0, 0});  // enemies 3, pickups 6
  know->GetZonesExtremes();
  ASSERT_TRUE(know->zoneExtremes.has_value());
  EXPECT_EQ(know->zoneExtremes->minEnemies, Zone(1));
  EXPECT_EQ(know->zoneExtremes->maxEnemies, Zone(2));
  EXPECT_EQ(know->zoneExtremes->minItems, Zone(1));
  EXPECT_EQ(know->zoneExtremes->maxItems, Zone(2));

  // A bread thrown into the middle zone makes it the fullest (5 + 4 = 9).
  know->throwZones[1].target->targetElements[3].elements.emplace_back(filler);
  // The second call has to replace the earlier pointers: with 5, 9 and 6 pickups the emptiest zone
  // is now the first, no longer the second.
  know->GetZonesExtremes();
  EXPECT_EQ(know->zoneExtremes->maxItems, Zone(1));
  EXPECT_EQ(know->zoneExtremes->minItems, Zone(0));
}

// Both zones hold two enemies and one pickup. An equal count must not displace the zone already
// found, for the minimum as for the maximum, so one zone can be all four extremes.
TEST_F(LevelKnowledgeTest, AmongEqualCountsTheFirstZoneWins) {
  AddZone({0, 1, 1, 0, 1, 0, 0});
  AddZone({0, 2, 0, 0, 0, 1, 0});
  know->GetZonesExtremes();
  EXPECT_EQ(know->zoneExtremes->minEnemies, Zone(0));
  EXPECT_EQ(know->zoneExtremes->maxEnemies, Zone(0));
  EXPECT_EQ(know->zoneExtremes->minItems, Zone(0));
  EXPECT_EQ(know->zoneExtremes->maxItems, Zone(0));
}

TEST_F(LevelKnowledgeTest, WithoutZonesEveryExtremeIsEmpty) {
  know->GetZonesExtremes();
  // The result exists even without zones, but its four pointers are null, so a reader has to check
  // both.
  ASSERT_TRUE(know->zoneExtremes.has_value());
  EXPECT_EQ(know->zoneExtremes->minEnemies, nullptr);
  EXPECT_EQ(know->zoneExtremes->maxEnemies, nullptr);
  EXPECT_EQ(know->zoneExtremes->minItems, nullptr);
  EXPECT_EQ(know->zoneExtremes->maxItems, nullptr);
}

TEST_F(LevelKnowledgeTest, DistancesToTheZonesAreMeasuredOnCreationAndOnRequest) {
  AddZone({}, {3, 0, 4});
  AddZone({}, {0, 0, -2});
  SceneObject* player = SceneObject::Create("Player");
  // 30 seconds at 10 ticks a second give 300 ticks. The zone distances are measured here too, with
  // the player still at the origin: (3, 0, 4) is 5 away and (0, 0, -2) is 2.
  know->AddPlayer(player, 30, 10, 30);
  LevelKnowledge::Players& record = know->players.at(0);
  EXPECT_EQ(record.time, 300);
  EXPECT_EQ(record.maxTime, 300);
  EXPECT_FLOAT_EQ(record.decimalTime, 30);
  EXPECT_EQ(record.timePerPoint, 300);
  ASSERT_EQ(record.tzDistance.size(), 2u);
  EXPECT_FLOAT_EQ(record.tzDistance[0].distance, 5);
  EXPECT_EQ(record.tzDistance[0].throwZone, Zone(0));
  EXPECT_FLOAT_EQ(record.tzDistance[1].distance, 2);

  player->transform().SetPosition({3, 0, 0});
  record.UpdateThrowPositionDistance();
  EXPECT_FLOAT_EQ(record.tzDistance[0].distance, 4);
  EXPECT_FLOAT_EQ(record.tzDistance[1].distance, Vector3::Distance({3, 0, 0}, {0, 0, -2}));
  EXPECT_EQ(record.tzDistance[1].throwZone, Zone(1));

  // The remaining time never goes below zero, however far the clock has run.
  record.UpdateTime(1000);
  EXPECT_EQ(record.time, 0);
  EXPECT_FALSE(record.active);
}

TEST(MatchLevelZonesTest, TheZonesSensorsSeeBreadLandInThem) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "peck-zones-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  World world;
  world.Service<Preferences>().Open(fs::path(pattern) / "preferences");
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult result = loader.LoadFile(PECK_CONTENT_DIR "/test/match-level.yaml");
  ASSERT_TRUE(result) << result.error;
  world.RunFor(0.1, 72);

  LevelKnowledge* know = LevelKnowledge::Instance();
  ASSERT_NE(know, nullptr);
  ASSERT_EQ(know->throwZones.size(), 3u);
  ObjectPooler* pooler = ObjectPooler::Instance();
  SceneObject* bread = pooler->GetPooledObject(pooler->poolItems.at(0));
  // Placed half a unit above the zone's centre before it is switched on, then given a second of
  // simulation for the sensor to register it.
  bread->transform().SetPosition(know->throwZones[2].Center() + Vector3{0, 0.5f, 0});
  bread->SetActive(true);
  world.RunFor(1, 72);
  know->GetZonesExtremes();
  EXPECT_EQ(know->zoneExtremes->maxItems, &know->throwZones[2]);
  EXPECT_EQ(know->zoneExtremes->minItems, &know->throwZones[0]);
  EXPECT_EQ(know->throwZones[2].target->targetElements[3].elements.size(), 1u);
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace peck
