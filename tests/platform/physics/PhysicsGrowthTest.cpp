// Bodies joining a running simulation in large numbers: the simulation's work arrays grow with them, while
// the pairs already touching go on undisturbed.

#include "platform/physics/PhysicsFixture.h"

namespace peck::test {
namespace {

TEST_F(PhysicsTest, TouchingPairsGoOnWhileManyBodiesJoin) {
  Floor();
  Rigidbody* ball = Body("Ball", {0, 0.5f, 0}, 0.5f);
  ball->sceneObject().AddComponent<EventLog>()->log = &log;
  Steps(150);  // resting and asleep: its contact with the floor stays only through the pair kept
  ASSERT_TRUE(ball->IsSleeping());
  log.clear();

  // Three waves of bodies on the floor further out, each wave touching the floor as the next one joins.
  for (int wave = 0; wave < 3; ++wave) {
    for (int i = 0; i < 150; ++i)
      Body("Crowd", {-15.0f + 2.0f * static_cast<float>(i % 15), 0.4f, 4.0f + 2.0f * static_cast<float>(i / 15 + 5 * wave)}, 0.4f);
    Steps(2);
  }
  EXPECT_TRUE(ball->IsSleeping());
  for (const std::string& line : log) EXPECT_EQ(line, "Ball contact-stay Floor");
  EXPECT_EQ(log.size(), 6u);
  EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.01f);

  // A newcomer dropped onto the ball makes a new pair, met once.
  log.clear();
  Body("Dropped", {0, 1.6f, 0}, 0.3f);
  Steps(40);
  int enters = 0;
  for (const std::string& line : log) enters += line == "Ball contact-enter Dropped" ? 1 : 0;
  EXPECT_EQ(enters, 1);
}

}  // namespace
}  // namespace peck::test
