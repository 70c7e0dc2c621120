// The logger's capture sees every message with its frame number, whatever the global switch says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/World.h"

namespace peck {
namespace {

// Checks who gets to hear a log message: the capture receives messages even with the console off,
// while the sink is told only of problems, and only when the console is off. Switch, capture and
// sink are global, so each test restores what it changed before it ends.
TEST(LogTest, CaptureSeesEveryMessageWithItsFrameEvenWhenSwitchedOff) {
  World world;
  std::vector<std::string> lines;
  Debug::SetCapture([&](long frame, LogLevel level, std::string_view message) {
    lines.push_back(std::to_string(frame) + " " + std::string(LogLevelName(level)) + " " + std::string(message));
  });
  const bool was = Debug::Enabled();
  Debug::SetEnabled(false);
  Debug::Log("before the first frame");
  world.Frame(0.1f);
  Debug::LogWarning("S C E N E = ALREADY LOADING!");
  world.Frame(0.1f);
  Debug::LogError("broken");
  // The capture writes into a local vector, so it has to be gone before the test returns.
  Debug::SetCapture({});
  Debug::SetEnabled(was);
  Debug::Log("not captured");
  // The number is the count of frames run so far, hence 0 before the first one.
  EXPECT_EQ(lines, (std::vector<std::string>{"0 log before the first frame", "1 warning S C E N E = ALREADY LOADING!",
                                             "2 error broken"}));
}

TEST(LogTest, ProblemsReachTheSinkOnlyWhileTheConsoleIsOffAndMessagesNever) {
  std::vector<std::string> told;
  Debug::SetProblemSink([&](LogLevel level, std::string_view message) {
    told.push_back(std::string(LogLevelName(level)) + " " + std::string(message));
  });
  const bool was = Debug::Enabled();
  Debug::SetEnabled(false);
  Debug::LogError("a game message");
  Debug::Problem(LogLevel::Warning, "preferences moved aside");
  // With the console on, the next problem is already visible there and the sink stays silent.
  Debug::SetEnabled(true);
  Debug::Problem(LogLevel::Error, "on the console already");
  Debug::SetEnabled(was);
  Debug::SetProblemSink({});
  EXPECT_EQ(told, (std::vector<std::string>{"warning preferences moved aside"}));
}

}  // namespace
}  // namespace peck
