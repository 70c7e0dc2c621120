// The grandma thrower on her test level: what she draws, where she aims, how she holds and throws.
#include "grandma/AI_Grandma.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "ai/AI_Target.h"
#include "app/PeckProcess.h"
#include "grandma/GrandmaHead.h"
#include "match/Item.h"
#include "grandma/GrandmaLevel.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace peck {
namespace {

using test::GrandmaLevel;
using Kind = AI_Grandma::ThrowItem;

TEST(AI_GrandmaLaunch, VelocityCarriesTheThrowToItsTargetInTheFlightTime) {
  const Vector3 v = AI_Grandma::LaunchVelocity({0, 2, 0}, {8, 0, 6}, 4, -9.81f);
  EXPECT_FLOAT_EQ(v.x, 2);
  EXPECT_NEAR(v.y, 19.12f, 1e-4f);
  EXPECT_FLOAT_EQ(v.z, 1.5f);
}

class AI_GrandmaTest : public GrandmaLevel {
 protected:
  // Frequencies of each kind over `n` draws from the current weights of every available kind.
  std::array<double, 6> Draws(int n) {
    std::array<double, 6> counts{};
    for (int i = 0; i < n; ++i) {
      grandma->diceElements.clear();
      for (std::size_t j = 0; j < 6; ++j)
        if (grandma->throwItems[j]->ratio > 0) grandma->diceElements.emplace_back(static_cast<int>(j), grandma->throwItems[j]->ratio);
      const Kind* drawn = grandma->Multidice(grandma->diceElements);
      for (std::size_t j = 0; j < 6; ++j)
        if (drawn == grandma->throwItems[j]) counts[j] += 1.0 / n;
    }
    return counts;
  }
  void SetWeights(std::array<int, 6> start, std::array<int, 6> end) {
    for (std::size_t j = 0; j < 6; ++j) {
      grandma->throwItems[j]->startRatio = start[j];
      grandma->throwItems[j]->endRatio = end[j];
    }
  }
  void Progress(float seconds) {
    match->startTime = 30;
    match->elapsedDecimal = seconds;
    for (Kind* k : grandma->throwItems) k->IncreaseRatio();
  }
  // Puts `n` switched-on stand-ins into list `list` of zone `zone`'s sensor.
  void Fill(int zone, int list, int n) {
    AI_Target* sensor = know->throwZones[static_cast<std::size_t>(zone)].target->GetComponent<AI_Target>();
    for (int i = 0; i < n; ++i)
      sensor->targetElements[static_cast<std::size_t>(list)].elements.push_back(SceneObject::Create("Filler"));
  }
  int TargetZone() const {
    for (std::size_t i = 0; i < know->throwZones.size(); ++i) {
      const Vector3 c = know->throwZones[i].Center();
      if (Vector3::Distance({c.x, 0, c.z}, {grandma->target.x, 0, grandma->target.z}) <= know->throwZones[i].radius + 1e-3f)
        return static_cast<int>(i);
    }
    return -1;
  }
  Kind& K(int j) { return *grandma->throwItems[static_cast<std::size_t>(j)]; }
};

TEST_F(AI_GrandmaTest, DrawsFollowTheWeightsAndMoveFromStartToEndWithTheMatch) {
  // Bread 0, pigeon 2, bomb 1: pigeon two times in three.
  SetWeights({0, 2, 1, 0, 0, 0}, {0, 2, 1, 0, 0, 0});
  Progress(0);
  std::array<double, 6> f = Draws(6000);
  EXPECT_NEAR(f[1], 2.0 / 3, 0.03);
  EXPECT_NEAR(f[2], 1.0 / 3, 0.03);
  EXPECT_EQ(f[0] + f[3] + f[4] + f[5], 0);

  // Pigeons give way to kick boots as the match runs; the weights stay put after startTime seconds.
  SetWeights({0, 10, 0, 0, 0, 0}, {0, 0, 0, 10, 0, 0});
  struct Row {
    float seconds;
    int pigeon, kick;
  };
  for (const Row& row : {Row{0, 10, 0}, Row{15, 5, 5}, Row{20, 3, 6}, Row{30, 0, 10}, Row{45, 0, 10}}) {
    Progress(row.seconds);
    EXPECT_EQ(K(1).ratio, row.pigeon) << row.seconds << " s";
    EXPECT_EQ(K(3).ratio, row.kick) << row.seconds << " s";
    if (row.pigeon + row.kick == 0) continue;
    f = Draws(4000);
    EXPECT_NEAR(f[1], double(row.pigeon) / (row.pigeon + row.kick), 0.03) << row.seconds << " s";
    EXPECT_NEAR(f[3], double(row.kick) / (row.pigeon + row.kick), 0.03) << row.seconds << " s";
  }
}

TEST_F(AI_GrandmaTest, AnEmptyDrawLogsAndGivesNothing) {
  grandma->diceElements.clear();
  EXPECT_EQ(grandma->Multidice(grandma->diceElements), nullptr);
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back(), "error: NO ITEM FOUND   0");
}

TEST_F(AI_GrandmaTest, TheRandomZoneSkipsZoneZeroAndTheLastTarget) {
  struct Row {
    int last;
    std::array<bool, 3> possible;
  };
  for (const Row& row : {Row{0, {false, true, true}}, Row{1, {false, false, true}}, Row{2, {true, true, false}}}) {
    std::array<int, 3> seen{};
    for (int i = 0; i < 200; ++i) {
      grandma->lastThrowZone = &know->throwZones[static_cast<std::size_t>(row.last)];
      ++seen[static_cast<std::size_t>(ZoneIndex(grandma->GetRandomZoneButFirst()))];
    }
    for (std::size_t z = 0; z < 3; ++z) EXPECT_EQ(seen[z] > 0, row.possible[z]) << "last " << row.last << ", zone " << z;
  }
}

TEST_F(AI_GrandmaTest, ThrowRulesAimEachKindAtItsZone) {
  LevelKnowledge::Players& p = know->players[0];
  // 30 s left are within lowPlayerTime: bread lands in the zone next to the player (zone 0).
  p.decimalTime = 30;
  grandma->ThrowRules(&grandma->bread);
  EXPECT_EQ(TargetZone(), 0);
  EXPECT_EQ(grandma->lastThrowZone, &know->throwZones[0]);
  EXPECT_LT(Vector3::Distance(world.Find("Grandma/SwapPoint")->transform().Position(), grandma->target), 1e-4f);

  // With time to spare, bread goes to the zone with the fewest pickups unless that is the player's own.
  p.decimalTime = 60;
  grandma->ThrowRules(&grandma->bread);  // every zone empty: the fewest is zone 0, next to the player
  EXPECT_NE(TargetZone(), 0);
  Fill(0, 4, 1);  // zone 0: one treat (1); zone 1: one bread (5); zone 2 empty
  Fill(1, 3, 1);
  grandma->ThrowRules(&grandma->bread);
  EXPECT_EQ(TargetZone(), 2);

  // Enemies go where the fewest enemies are; among equals the zone listed first.
  Fill(0, 1, 1);
  Fill(2, 2, 1);
  grandma->ThrowRules(&grandma->pigeon);
  EXPECT_EQ(TargetZone(), 1);
  Fill(1, 1, 2);
  grandma->ThrowRules(&grandma->bomb);
  EXPECT_EQ(TargetZone(), 0) << "zones 0 and 2 hold one enemy each";

  // Other pickups go to the zone with the fewest pickups: zone 2 (0) over zone 0 (1) and zone 1 (5).
  grandma->ThrowRules(&grandma->clock);
  EXPECT_EQ(TargetZone(), 2);
  EXPECT_EQ(grandma->throwPosition.Get(), grandma->clock.grabPosition.Get());
}

TEST_F(AI_GrandmaTest, AHoldLooksAtThePlayerThenUpThenThrows) {
  GrandmaHead* head = grandma->grandmaHead.Get();
  SceneObject* playerObject = &player->sceneObject();
  ASSERT_EQ(head->mainTarget.Get(), playerObject);
  // A drawn kick boot held for 4 s with lookUpTime 8: 0.5 s to take it, 2 s towards the player, 0.5 s up.
  grandma->StartCycle(4, &grandma->kick, true);
  ASSERT_TRUE(grandma->cycling);
  SceneObject* boot = grandma->equippedItem.Get();
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(PoolOf(boot), 3);
  EXPECT_EQ(boot->transform().Parent(), &grandma->kick.grabPosition->transform());
  Frames(36 + 142);
  EXPECT_EQ(head->mainTarget.Get(), playerObject);
  Frames(4);
  EXPECT_EQ(head->mainTarget.Get(), head->lookUp.Get());
  EXPECT_TRUE(grandma->equippedItem);
  Frames(34);
  EXPECT_TRUE(grandma->equippedItem) << "still held at 2.97 s";
  Frames(4);
  EXPECT_FALSE(grandma->equippedItem) << "thrown after 3 s";
  EXPECT_EQ(boot->transform().Parent(), nullptr);
  // The head stays up through the recoil, then turns back to the player and the cycle ends.
  const int recoil = FramesUntil([&] { return !grandma->cycling; }, 200);
  EXPECT_LE(recoil * kDt, grandma->recoilTime + kDt);
  EXPECT_GE(recoil * kDt, grandma->recoilTime - 5 * kDt) << "a few recoil frames ran before the wait was watched";
  EXPECT_EQ(head->mainTarget.Get(), playerObject);
}

TEST_F(AI_GrandmaTest, ACancelledHoldEndsEachPhaseWithinAFrame) {
  grandma->StartCycle(4, &grandma->punch, true);
  Frames(40);  // in the first phase
  ASSERT_TRUE(grandma->equippedItem);
  grandma->cancelHold = true;
  const int frames = FramesUntil([&] { return !grandma->equippedItem; }, 10);
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, 3);
  EXPECT_FALSE(grandma->cancelHold) << "the throw clears the request";
}

TEST_F(AI_GrandmaTest, AThrowFliesThroughThePhysicsWorldAndLandsOnItsTarget) {
  grandma->StartCycle(0, &grandma->clock, true);
  SceneObject* clock = grandma->equippedItem.Get();
  ASSERT_NE(clock, nullptr);
  const Vector3 target = grandma->target;
  ASSERT_LE(TargetZone(), 2);
  FramesUntil([&] { return !grandma->equippedItem; }, 100);
  const Rigidbody* body = clock->GetComponent<Rigidbody>();
  ASSERT_FALSE(body->isKinematic);
  // Lands after the flight time, within a few centimetres of the target (the ball rests on its radius).
  Frames(static_cast<int>(std::lround(grandma->throwTime / kDt)) - 3);
  const Vector3 at = clock->transform().Position();
  EXPECT_LT(Vector3::Distance({at.x, 0, at.z}, {target.x, 0, target.z}), 0.3f) << at.x << " " << at.z;
  EXPECT_LT(at.y, 0.6f);
}

TEST_F(AI_GrandmaTest, TheLoopKeepsBreadInPlayAndHurriesBreadToAPlayerShortOfTime) {
  match->StartArcade();
  ASSERT_TRUE(match->matchRunning);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "log: G R A N D M A = begin"), logs.end());
  // The first throw throws what she held from the start (a bread). Once no bread is left in play (eaten
  // up here at once), the next cycle takes bread without a draw.
  ObjectPoolItem& breadPool = pooler->poolItems[0];
  FramesUntil([&] { return !grandma->cycling; }, 400);
  while (!breadPool.activeObjects.empty()) breadPool.activeObjects.front()->GetComponent<Item>()->RemoveFromPool();
  const int breadCycle = FramesUntil([&] { return grandma->cycling && PoolOf(grandma->equippedItem.Get()) == 0; }, 40);
  EXPECT_GE(breadCycle, 0);
  EXPECT_LE(breadCycle * kDt, grandma->timeStep + kDt);

  // With under criticalPlayerTime left, every cycle throws bread while bread is available.
  LevelKnowledge::Players& p = know->players[0];
  p.maxTime = match->clock + 99;  // 9.9 s from the next tick
  int bread = 0, other = 0;
  SceneObject* last = nullptr;
  for (int i = 0; i < 72 * 8; ++i) {
    Frames(1);
    SceneObject* held = grandma->equippedItem.Get();
    if (held && held != last) (PoolOf(held) == 0 ? bread : other) += 1;
    last = held;
  }
  EXPECT_GE(bread, 2);
  EXPECT_EQ(other, 0);
  EXPECT_GE(breadPool.activeObjects.size(), 2u);
  for (const std::string& line : logs)
    EXPECT_TRUE(line.rfind("warning", 0) != 0 && line.rfind("error", 0) != 0) << line;
}

TEST_F(AI_GrandmaTest, SheStopsAndLooksAtThePlayerWhenTheMatchEnds) {
  match->StartArcade();
  Frames(72 * 3);
  know->players[0].maxTime = match->clock;  // the player's time is up at the next tick; the match ends after it
  ASSERT_GE(FramesUntil([&] { return !match->matchRunning; }, 72), 0);
  Frames(static_cast<int>(grandma->timeStep / kDt) + 2);
  GrandmaHead* head = grandma->grandmaHead.Get();
  EXPECT_EQ(head->mainTarget.Get(), &player->sceneObject());
  const std::size_t out = pooler->poolItems[0].activeObjects.size();
  Frames(72 * 10);
  EXPECT_EQ(pooler->poolItems[0].activeObjects.size(), out) << "nothing more is thrown";
}

}  // namespace
}  // namespace peck

namespace peck {
namespace {

// The whole level run by the runner: the grandma throws all match long, and nothing goes wrong that the
// game does not expect (sounds beyond the player's hearing are culled with their warning).
TEST(GrandmaRunTest, SheThrowsForAWholeMinuteWithoutAProblem) {
  const testing::RunResult run =
      testing::Peck("--scene " PECK_CONTENT_DIR "/test/grandma-level.yaml --seconds 61 --log --prefs /dev/null/none");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::istringstream lines(run.output);
  std::string line;
  int problems = 0;
  while (std::getline(lines, line)) {
    if (line.find(" warning ") == std::string::npos && line.find(" error ") == std::string::npos) continue;
    if (line.find("SOUND TOO FAR") != std::string::npos) continue;
    ++problems;
    ADD_FAILURE() << line;
  }
  EXPECT_EQ(problems, 0);
  EXPECT_NE(run.output.find("log G R A N D M A = begin"), std::string::npos);
  EXPECT_NE(run.output.find("log M A T C H = ended"), std::string::npos);
}

}  // namespace
}  // namespace peck
