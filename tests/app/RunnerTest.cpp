// The runner binary: options, exit codes and one-line reasons for bad input.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/PeckProcess.h"

namespace peck {
namespace {

using testing::Peck;
using testing::RunResult;

// Starts the runner as a process for each case and judges it from outside, by its exit code, its
// printed text and the files it writes. The scene and content paths are built on this folder or on
// the test data folder, and the runs that write output aim it at the temporary folder or at a path
// that cannot exist. A refusal has to be one line that starts with "peck: ", while a good run of a
// quiet scene prints nothing.
const std::string kTest = PECK_CONTENT_DIR "/test";

TEST(RunnerTest, BadSceneFilesAndOptionsExitNonZeroWithAOneLineReason) {
  // Each case pairs a command line with a fragment of the expected message, so machine-dependent
  // text such as the full content path need not be spelled out.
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
      {"--bot --bot-levels 1,,3", "--bot-levels must be level numbers from 1 to 99, comma-separated (1,2,3), not 1,,3"},
      {"--bot --bot-levels 0,1", "--bot-levels must be level numbers from 1 to 99"},
      {"--bot --bot-levels 2,100", "--bot-levels must be level numbers from 1 to 99"},
      {"--bot --bot-levels 1,+2", "--bot-levels must be level numbers from 1 to 99"},
      {"--bot --bot-levels 1,2,", "--bot-levels must be level numbers from 1 to 99"},
      {"--bot --bot-levels 1.5", "--bot-levels must be level numbers from 1 to 99"},
      {"--bot-levels 1,2", "give --bot with it"},
      {"--frobnicate", "--frobnicate"},
      {"--content " + kTest + "/no-such-folder", "no such content folder"},
      {"--head-trace " PECK_TEST_DATA_DIR "/traces/bad_row.csv", "bad_row.csv line 4: column \"wy\""},
      {"--head-trace " PECK_TEST_DATA_DIR "/traces/forward_thrust_72hz.csv --fps 60", "dt"},
  };
  for (const Case& c : cases) {
    const RunResult run = Peck(c.arguments);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // check; it also fails on empty output.
    EXPECT_EQ(run.output.rfind("peck: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    // The first newline must be the last character, which means exactly one line. For empty output
    // both sides would be npos, since size() - 1 wraps around, so the prefix check above is what
    // rules out silence.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
  }
}

TEST(RunnerTest, RunsASceneFileForTheSimulatedLength) {
  // /dev/null reads as empty and swallows writes, so no stored preferences get into the run or
  // remain after it. The length is 2 s at 50 frames per second, 100 frames, and with --log on the
  // output must still be empty.
  const RunResult run = Peck("--scene " + kTest + "/runner.yaml --seconds 2 --fps 50 --seed 7 --log --prefs /dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

// The game switches its own messages off as it starts; a damaged preference file is still told on standard
// error, and the game's own messages stay silent.
TEST(RunnerTest, ProblemsTheUserMustSeeReachStandardErrorWhileTheGameIsSilent) {
  // mkdtemp replaces the six X's in place, which is why the string is not const. A new folder for
  // each run means the .damaged-1 copy expected below cannot be a leftover from an earlier one.
  std::string folder = (std::filesystem::temp_directory_path() / "peck-runner-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string prefs = folder + "/preferences";
  std::ofstream(prefs) << "peck-preferences 1\nint Level01 40\nint broken x\n";
  const RunResult run = Peck("--scene " + kTest + "/quiet-prefs.yaml --seconds 0.1 --prefs " + prefs);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("peck: preferences: " + prefs + " line 3: \"x\" is not an int"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("kept the damaged file as " + prefs + ".damaged-1"), std::string::npos) << run.output;
  // Both fragments checked above have to share this single line: the cause and where the damaged
  // file was kept.
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "only the problem: " << run.output;
  std::filesystem::remove_all(folder);
}

TEST(RunnerTest, HelpListsTheOptions) {
  // Asking for help counts as success, so the exit code is 0, unlike the unknown option in the
  // first test.
  const RunResult run = Peck("--help");
  EXPECT_EQ(run.exitCode, 0);
  for (const char* option : {"--fps", "--seconds", "--seed", "--log", "--scene", "--prefs", "--content", "--head-trace",
                             "--bot", "--bot-levels", "--summary", "--telemetry", "--telemetry-objects", "--check"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  // The bounds of the run are stated where the options are.
  for (const char* bound : {"1 to 1000", "0 to 86400", "0 to 2^64-1"})
    EXPECT_NE(run.output.find(bound), std::string::npos) << bound;
}

// The bot's run on the target scene: the table on standard output, the JSON summary, and the telemetry
// rows of the chosen objects, frame by frame.
TEST(RunnerTest, TheBotRunWritesItsSummaryAndTheTelemetryOfTheChosenObjects) {
  const std::string dir = ::testing::TempDir();
  const std::string summary = dir + "/peck-summary.json", telemetry = dir + "/peck-telemetry.csv";
  // The fixed seed makes the bot's run repeatable, which the second run below depends on. The
  // single quotes keep the shell from expanding ? and * itself: Tar?et picks the object named
  // Target, and MainCam* picks the head through its tag, MainCamera.
  const std::string args = "--bot --scene " + kTest + "/peck-target.yaml --seconds 2 --seed 4 --prefs /dev/null --summary " +
                           summary + " --telemetry " + telemetry + " --telemetry-objects 'Tar?et,MainCam*'";
  const RunResult run = Peck(args, false);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.rfind("scenes visited: peck-target\nlevel ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("peck-target"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2.0 simulated seconds in "), std::string::npos) << run.output;

  auto read = [](const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string json = read(summary);
  // A scene without a match has null for score, target, best and won, so a reader of the file can
  // tell it from a match that ended with 0.
  EXPECT_NE(json.find("\"levels\": [\n    {\"scene\": \"peck-target\", \"buildIndex\": -1, \"score\": null, "
                      "\"target\": null, \"best\": null, \"won\": null, \"pecks\": 1,"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"simulatedSeconds\": 2.000"), std::string::npos) << json;
  // The second run overwrites both files while json still holds the first summary. The whole text
  // is compared, so a value that differs from run to run, such as wall-clock time, would break
  // this check. The telemetry read below comes from this second run.
  ASSERT_EQ(Peck(args, false).exitCode, 0);
  EXPECT_EQ(read(summary), json) << "the same seed gives the same summary";

  // One row per frame for the head camera (by its tag) and the target (by name), the target's active flag
  // dropping once the peck switched it off.
  std::istringstream rows(read(telemetry));
  std::string line;
  // The header is taken off first, so the loop below sees data rows only.
  std::getline(rows, line);
  EXPECT_EQ(line, "frame,time,id,name,tag,active,x,y,z,rx,ry,rz");
  int heads = 0, targets = 0, targetsOff = 0;
  while (std::getline(rows, line)) {
    if (line.find(",Head,MainCamera,1,") != std::string::npos) ++heads;
    if (line.find(",Target,Untagged,") != std::string::npos) {
      ++targets;
      // Counts a row only when the active flag is 0 and the position is unchanged: a target that
      // is switched off must stay where it was.
      if (line.find(",Target,Untagged,0,0.0000,1.6000,1.2000,") != std::string::npos) ++targetsOff;
    }
  }
  // Two simulated seconds at 72 frames per second are 144 frames, one row each.
  EXPECT_EQ(heads, 144);
  EXPECT_EQ(targets, 144);
  // At least 101 rows switched off leave at most 43 with the target still on, about 0.6 s, so the
  // peck has to land early. The upper bound demands that the target was active at first.
  EXPECT_GT(targetsOff, 100);
  EXPECT_LT(targetsOff, 144);
}

TEST(RunnerTest, AnOutputFileThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  // The folder in the path does not exist, so the file cannot be opened. The expected text stops
  // after "cannot write the", which lets one check serve both options.
  for (const char* option : {"--telemetry", "--summary"}) {
    const RunResult run = Peck("--scene " + kTest + "/runner.yaml --seconds 2 --log --prefs /dev/null " + option +
                               " /no-such-folder/out");
    EXPECT_EQ(run.exitCode, 1) << option;
    EXPECT_EQ(run.output.rfind("peck: /no-such-folder/out: cannot write the ", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line, nothing run: " << run.output;
  }
}

TEST(RunnerTest, TelemetryWithoutAPatternFollowsThePlayerAndThePooledObjectsInUse) {
  const std::string telemetry = ::testing::TempDir() + "/peck-telemetry-pool.csv";
  // 0.2 s at 10 frames per second is two frames, few enough to compare the whole file as text.
  const RunResult run = Peck("--scene " PECK_TEST_DATA_DIR "/runner/telemetry-pool.yaml --seconds 0.2 --fps 10 --prefs "
                             "/dev/null --telemetry " + telemetry);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Every row but the ids, which are the world's business.
  std::ifstream in(telemetry);
  std::string rows, line;
  while (std::getline(in, line)) {
    // second is the comma before the id and third the one after it. A row
    // "1,0.100000,57,Player,..." becomes "1,0.100000,Player,...", and the header loses its id
    // column by the same cut.
    const std::size_t second = line.find(',', line.find(',') + 1), third = line.find(',', second + 1);
    rows += line.substr(0, second) + line.substr(third) + "\n";
  }
  // Comparing the full text also pins what is absent: any further object followed by default would
  // add a row and fail the test.
  EXPECT_EQ(rows,
            "frame,time,name,tag,active,x,y,z,rx,ry,rz\n"
            "1,0.100000,Player,player,1,1.0000,0.0000,2.0000,0.0000,0.0000,0.0000\n"
            "1,0.100000,Bread (in use),Untagged,1,0.0000,0.2000,4.0000,0.0000,90.0000,0.0000\n"
            "2,0.200000,Player,player,1,1.0000,0.0000,2.0000,0.0000,0.0000,0.0000\n"
            "2,0.200000,Bread (in use),Untagged,1,0.0000,0.2000,4.0000,0.0000,90.0000,0.0000\n");
}

}  // namespace
}  // namespace peck
