// The runner binary: options, exit codes and one-line reasons for bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace peck {
namespace {

struct RunResult {
  int exitCode;
  std::string output;  // standard output and standard error together
};

RunResult Peck(const std::string& arguments) {
  const std::string command = std::string(PECK_BINARY) + " " + arguments + " 2>&1";
  RunResult run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kTest = PECK_CONTENT_DIR "/test";

TEST(RunnerTest, BadSceneFilesAndOptionsExitNonZeroWithAOneLineReason) {
  struct Case {
    std::string arguments;
    std::string reason;
  } cases[] = {
      {"--scene " + kTest + "/nothing-here.yaml", "nothing-here.yaml: cannot open the file"},
      {"--scene " + kTest + "/malformed.yaml", "malformed.yaml:4:9: malformed YAML"},
      {"--fps 0", "--fps must be a number of frames per second from 1 to 1000"},
      {"--fps 1e6", "--fps must be a number of frames per second from 1 to 1000"},
      {"--seconds -1", "--seconds must be a number of seconds"},
      // Lengths that would run for years, or overflow the frame count and run nothing.
      {"--seconds 1e12", "--seconds must be a number of seconds from 0 to 86400"},
      {"--seconds 2e17", "--seconds must be a number of seconds from 0 to 86400"},
      {"--seed -1", "--seed must be a whole number from 0 to 18446744073709551615, not -1"},
      {"--seed 1.5", "--seed must be a whole number"},
      {"--scene " PECK_TEST_DATA_DIR "/runner", "runner: is a folder, not a data file"},
      {"--head-trace " PECK_TEST_DATA_DIR "/runner", "is a folder, not a trace file"},
      {"--scene " PECK_TEST_DATA_DIR "/runner/nested-250.yaml", "nested more than 200 levels deep"},
      {"--scene " PECK_TEST_DATA_DIR "/runner/nested-120.yaml", "nested-120.yaml:3:"},
      {"--bot --head-trace " PECK_TEST_DATA_DIR "/traces/forward_thrust_72hz.csv", "give one of them"},
      {"--frobnicate", "--frobnicate"},
      {"--content " + kTest + "/no-such-folder", "no such content folder"},
      {"--head-trace " PECK_TEST_DATA_DIR "/traces/bad_row.csv", "bad_row.csv line 4: column \"wy\""},
      {"--head-trace " PECK_TEST_DATA_DIR "/traces/forward_thrust_72hz.csv --fps 60", "dt"},
  };
  for (const Case& c : cases) {
    const RunResult run = Peck(c.arguments);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    EXPECT_EQ(run.output.rfind("peck: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
  }
}

TEST(RunnerTest, RunsASceneFileForTheSimulatedLength) {
  const RunResult run = Peck("--scene " + kTest + "/runner.yaml --seconds 2 --fps 50 --seed 7 --log --prefs /dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

TEST(RunnerTest, HelpListsTheOptions) {
  const RunResult run = Peck("--help");
  EXPECT_EQ(run.exitCode, 0);
  for (const char* option : {"--fps", "--seconds", "--seed", "--log", "--scene", "--prefs", "--content", "--head-trace"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace peck
