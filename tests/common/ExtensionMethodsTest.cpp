/*
 * Checks the linear mapping of a value from one range to another, including values outside the
 * range and a range of no width.
 */
#include "common/ExtensionMethods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"

namespace peck {
namespace {

// Target ranges may run downwards: 2.5 is a quarter of 0 to 10, so 10 to 0 gives 10 - 2.5 = 7.5.
TEST(ExtensionMethodsTest, RemapIsLinearAndUnclamped) {
  struct Case {
    float from, fromMin, fromMax, toMin, toMax, expected;
  };
  for (const Case& c : {Case{5, 0, 10, 0, 1, 0.5f}, Case{20, 0, 10, 0, 1, 2}, Case{-5, 0, 10, 0, 1, -0.5f},
                        Case{2.5f, 0, 10, 10, 0, 7.5f}, Case{3, 2, 4, -1, 1, 0}, Case{1, 2, 4, -1, 1, -2}})
    EXPECT_FLOAT_EQ(ExtensionMethods::Remap(c.from, c.fromMin, c.fromMax, c.toMin, c.toMax), c.expected)
        << c.from << " from [" << c.fromMin << ", " << c.fromMax << "] to [" << c.toMin << ", " << c.toMax << "]";
}

// From 2 to 2 there is no width to divide by. The answer is 0, not the target's lower end 5.
TEST(ExtensionMethodsTest, RemapOfAnEmptyRangeLogsAndGivesZero) {
  std::vector<std::string> logged;
  Debug::SetCapture([&](long, LogLevel level, std::string_view message) {
    logged.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
  });
  EXPECT_EQ(ExtensionMethods::Remap(3, 2, 2, 5, 9), 0);
  Debug::SetCapture({});
  EXPECT_EQ(logged, (std::vector<std::string>{"error: REMAP IS DIVIDING BY 0"}));
}

}  // namespace
}  // namespace peck
