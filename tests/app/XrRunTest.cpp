// The runner's --xr: a headset's runtime drives the run, and a missing runtime costs one line, not the run.
#include <gtest/gtest.h>

#include <string>

#include "app/PeckProcess.h"

namespace peck {
namespace {

// Runs the binary with the loader pointed at `runtime` (a runtime manifest), standard error included.
testing::RunResult PeckWithRuntime(const std::string& runtime, const std::string& arguments,
                                   const std::string& environment = "") {
  // env first drops two loader settings that the caller's shell may carry, as they could add
  // output or layers and upset the exact text checks. Extra assignments go before the binary so
  // that env applies them to this one process.
  const std::string command = "env -u XR_LOADER_DEBUG -u XR_ENABLE_API_LAYERS XR_RUNTIME_JSON=" + runtime + " " +
                              environment + " " +
                              PECK_BINARY + " " + arguments + " 2>&1";
  return testing::RunCommand(command);
}

const std::string kScene = "--xr --scene " PECK_CONTENT_DIR "/test/peck-target.yaml --seconds 0.5";

TEST(XrRunTest, AMissingRuntimeIsOneLineAndTheRunGoesOn) {
  const testing::RunResult run = PeckWithRuntime(::testing::TempDir() + "no-runtime.json", kScene);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.rfind("peck: OpenXR: no runtime is available", 0), 0u) << run.output;
  // The same line has to give the cause and the consequence, since only one line is allowed.
  EXPECT_NE(run.output.find("the head holds still\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
}

TEST(XrRunTest, TheRunEndsWhenThePlayerLeavesFromTheRuntime) {
  // 86400 s is the longest run the runner accepts, so the test would drag on if the quit were
  // missed. Telemetry goes to standard output so that its rows can be counted in the captured text
  // along with the log.
  const testing::RunResult run = PeckWithRuntime(
      PECK_XR_TEST_RUNTIME, "--xr --log --seconds 86400 --scene " PECK_CONTENT_DIR "/test/peck-target.yaml"
                            " --telemetry /dev/stdout --telemetry-objects Target",
      "PECK_TESTRT_QUIT_AT_FRAME=30");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("31 log OpenXR: the runtime asked the game to close\n"), std::string::npos)
      << run.output.substr(0, 2000);
  int frames = 0;  // telemetry rows, one per frame run
  for (std::size_t at = run.output.find(",Target,"); at != std::string::npos; at = run.output.find(",Target,", at + 1))
    ++frames;
  // The quit is set for frame 30 and seen in frame 31, which still runs to its end and writes its
  // row.
  EXPECT_EQ(frames, 31) << "the run ends with the frame that saw the session exit, not after a simulated day";
}

TEST(XrRunTest, TheTestRuntimeRunsTheSceneQuietly) {
  const testing::RunResult run = PeckWithRuntime(PECK_XR_TEST_RUNTIME, kScene);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");
  // --xr and --bot together are refused with exit code 2. At zero seconds there would be nothing
  // to simulate if the pair were accepted, so the check stays quick either way.
  EXPECT_EQ(testing::Peck("--xr --bot --seconds 0").exitCode, 2);
}

}  // namespace
}  // namespace peck
