// The five levels as they ship: each one run by itself reveals itself through its own loader, bakes its
// walkable surface, has its spawn point, its throw zones with their sensor volumes, its pools at the
// positions code uses, and a grandma who wakes when its match starts; inside the game the level's copies
// of the run-long pieces give way to the live ones. A short bot run on the first level books points.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/PeckProcess.h"
#include "common/ObjectPooler.h"
#include "flow/FlowFixture.h"
#include "grandma/AI_Grandma.h"
#include "ai/AI_Target.h"
#include "match/LevelKnowledge.h"
#include "match/MatchManager.h"
#include "platform/SceneObject.h"
#include "platform/navigation/NavigationSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/rendering/Renderer.h"
#include "player/RayHit.h"
#include "ui/UI_Scaler.h"

namespace peck {
namespace {

using testing::FlowFixture;
using Scenes = LoadingManager::GameScenes;

struct LevelCase {
  const char* scene;
  Scenes index;
  bool final;
  bool bombs;  // pools 2 (bomb pigeons) and 6 (scorch marks) are filled
};

const LevelCase kLevels[] = {
    {"Level01", Scenes::Level01, false, false}, {"Level02", Scenes::Level02, false, true},
    {"Level03", Scenes::Level03, false, true},  {"Level04", Scenes::Level04, false, true},
    {"Level05", Scenes::Level05, true, true},
};

// What each fixed pool position holds, by the template's name; empty: that position may stay empty.
std::vector<std::string> PoolNames(bool bombs) {
  return {"bread", "Pigeon", bombs ? "BombPigeon" : "", "kick", "punch", "Cloud", bombs ? "ScorchMark" : "",
          "clock", "PigeonDropping", "PigeonCrumb"};
}

class LevelsTest : public FlowFixture {
 protected:
  int Count(const std::string& message) const {
    int n = 0;
    for (const std::string& line : logged)
      if (line == message) ++n;
    return n;
  }
  void Capture() {
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      logged.emplace_back(m);
      if (level == LogLevel::Error) errors.emplace_back(m);
    });
  }
  std::vector<std::string> logged, errors;
};

class LevelRunByItself : public LevelsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelRunByItself, IsACompletePlaceWhoseGrandmaWakesWithTheMatch) {
  const LevelCase& level = GetParam();
  Capture();
  const SceneLoadResult loaded = scenes->LoadScene(static_cast<int>(level.index));
  ASSERT_TRUE(loaded) << loaded.error;
  ASSERT_TRUE(RunUntil([&] { return Revealed(level.scene) && Count("S C E N E = ready SceneSetup") > 0; }, 400));

  SceneObject* surfaceObject = world.Find("Level");
  ASSERT_NE(surfaceObject, nullptr);
  NavigationSurface* surface = surfaceObject->GetComponent<NavigationSurface>();
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->Bake()) << "the walkable surface bakes from the level's ground and walls";

  SceneSetup* setup = SceneSetup::Instance();
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(setup->playerSpawn.Get(), nullptr);
  const Vector3 spawn = setup->playerSpawn->transform().Position();
  const Vector3 player = PlayerManager::Instance()->sceneObject().transform().Position();
  EXPECT_LT(Vector3::Distance(player, spawn), 0.1f) << "the player stands at the spawn point";

  LevelKnowledge* know = LevelKnowledge::Instance();
  ASSERT_NE(know, nullptr);
  EXPECT_GE(know->throwZones.size(), 2u);
  EXPECT_LE(know->throwZones.size(), 4u);
  for (const LevelKnowledge::ThrowZone& zone : know->throwZones) {
    ASSERT_NE(zone.target.Get(), nullptr) << "the zone's centre carries its sensor lists";
    const SceneObject* centre = &zone.target->sceneObject();
    EXPECT_GT(zone.radius, 0);
    const BoxCollider* volume = centre->GetComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr) << centre->Name();
    EXPECT_TRUE(volume->isTrigger) << centre->Name() << " is a sensor volume";
  }

  ObjectPooler* pools = ObjectPooler::Instance();
  ASSERT_NE(pools, nullptr);
  const std::vector<std::string> names = PoolNames(level.bombs);
  ASSERT_GE(pools->poolItems.size(), names.size());
  for (std::size_t p = 0; p < names.size(); ++p) {
    const SceneObject* made = pools->poolItems[p].poolObject.Get();
    if (names[p].empty()) {
      EXPECT_TRUE(!made || made->Name() == (p == 2 ? "BombPigeon" : "ScorchMark")) << "pool " << p;
      continue;
    }
    ASSERT_NE(made, nullptr) << "pool " << p << " holds " << names[p];
    EXPECT_EQ(made->Name(), names[p]) << "pool " << p;
    EXPECT_GT(pools->poolItems[p].pooledObjects.size(), 0u) << "pool " << p << " is made when the level starts";
  }

  // Every kind she throws leaves her hand, with its own logo and face.
  SceneObject* grandmaObject = world.Find("Grandma");
  ASSERT_NE(grandmaObject, nullptr);
  const AI_Grandma* grandma = grandmaObject->GetComponent<AI_Grandma>();
  ASSERT_NE(grandma, nullptr);
  const Transform* hand = grandmaObject->transform().Find("Body/Hand");
  ASSERT_NE(hand, nullptr);
  for (const AI_Grandma::ThrowItem* kind :
       {&grandma->bread, &grandma->pigeon, &grandma->bomb, &grandma->kick, &grandma->punch, &grandma->clock}) {
    SCOPED_TRACE(kind->index);
    EXPECT_EQ(kind->grabPosition.Get(), &hand->sceneObject());
    EXPECT_NE(kind->logo.Get(), nullptr);
    EXPECT_NE(kind->face.Get(), nullptr);
  }

  MatchManager* match = MatchManager::Instance();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->isFinal, level.final);
  EXPECT_EQ(match->saveRegister, level.scene);
  EXPECT_GT(match->matchTarget, 0);
  // The start button's count-in ends in StartArcade; the final level starts by itself.
  if (!level.final) match->StartArcade();
  ASSERT_TRUE(RunUntil([&] { return Count("G R A N D M A = begin") > 0; }, 300));
  EXPECT_TRUE(match->matchRunning);
  Frames(72 * 8);
  EXPECT_EQ(Count("G R A N D M A = begin"), 1);
  EXPECT_TRUE(errors.empty()) << errors.front();

  // The final match has no end: its exit sign is the way back to the level selection.
  if (level.final) {
    SceneObject* exit = world.Find("Exit");
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(exit->GetComponent<RayHit>(), nullptr);
    exit->GetComponent<RayHit>()->Hit.Invoke();
    EXPECT_TRUE(RunUntil([&] { return Revealed("LevelSelection"); }, 400));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRunByItself, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.scene); });

// Reached from the title as in the game, a level's own copies of the rig, the loader, the save store, the
// sound pool and the scaling helper are gone at once: the run keeps one of each.
TEST_F(LevelsTest, InsideTheGameTheLevelsCopiesOfTheRunLongPiecesGiveWay) {
  StartToTitle();
  PlayerManager* player = PlayerManager::Instance();
  LoadingManager* loader = LoadingManager::Instance();
  for (const LevelCase& level : kLevels) {
    SCOPED_TRACE(level.scene);
    loader->LoadNext(level.index);
    ASSERT_TRUE(RunUntil([&] { return Revealed(level.scene); }, 400));
    Frames(2);
    EXPECT_EQ(PlayerManager::Instance(), player);
    EXPECT_EQ(LoadingManager::Instance(), loader);
    int players = 0, loaders = 0;
    for (const SceneObject* root : world.Roots()) {
      if (!root->ActiveInHierarchy()) continue;  // stored templates
      if (root->Name() == "Player") ++players;
      if (root->Name() == "LoadingManager") ++loaders;
    }
    EXPECT_EQ(players, 1);
    EXPECT_EQ(loaders, 1);
  }
}

TEST(LevelsBotTest, TheBotPlaysTheFirstLevelsMatchToItsEndAndBooksPoints) {
  const std::string prefs = ::testing::TempDir() + "/levels-bot.prefs-" + std::to_string(::getpid()), summary = ::testing::TempDir() + "/levels-bot.json-" + std::to_string(::getpid());
  std::remove(prefs.c_str());
  const testing::RunResult run = testing::Peck("--bot --scene " PECK_CONTENT_DIR "/scenes/Level01.yaml --seconds 50 --seed 1 --prefs " +
                                               prefs + " --summary " + summary);
  std::remove(prefs.c_str());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::ifstream in(summary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string json = text.str();
  // The visit that played the match (run by itself, the level first loads itself through its loader; after
  // the match the bot may leave and come back).
  const std::size_t started = json.find("\"matchesStarted\": 1");
  ASSERT_NE(started, std::string::npos) << json;
  const std::size_t visit = json.rfind('{', started);
  ASSERT_NE(json.find("\"scene\": \"Level01\"", visit), std::string::npos) << json;
  auto number = [&](const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\": ", visit);
    return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + key.size() + 4);
  };
  EXPECT_EQ(number("matchesStarted"), 1) << json;
  EXPECT_EQ(number("matchesEnded"), 1) << "the match runs out on its clock: " << json;
  EXPECT_GT(number("score"), 0) << json;
  EXPECT_GT(number("breadEaten"), 0) << json;
}

}  // namespace
}  // namespace peck
