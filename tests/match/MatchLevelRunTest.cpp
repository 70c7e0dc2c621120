// The match test level run by the runner with recorded head motions: start, bites, end, stored best score.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace peck {
namespace {

namespace fs = std::filesystem;

// Runs the program as a child process on a recorded head trace and checks its log and its
// preferences file as plain text. RunLevel returns normal and error output in one string, and Read
// returns the stored preferences. Both runs are given the same preferences path, so the second one
// starts with the best score the first one stored; their order therefore matters.
std::string RunLevel(const std::string& trace, const fs::path& prefs) {
  const std::string command = std::string(PECK_BINARY) + " --scene " PECK_CONTENT_DIR "/test/match-level.yaml" +
                              " --head-trace " PECK_TEST_DATA_DIR "/traces/" + trace +
                              " --seconds 15 --log --prefs " + prefs.string() + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  // pclose waits for the program to finish. The exit code has a meaning only after a normal exit,
  // so WIFEXITED is tested first and a death by signal fails the check too.
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  return output;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MatchLevelRunTest, PeckedBreadScoresAndTheBestScoreIsKeptAcrossRuns) {
  std::string pattern = (fs::temp_directory_path() / "peck-match-run-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path prefs = folder / "preferences";

  // Start pecked at frame 73; the HUD's count-in starts the match at frame 235; a 10 s match ends at tick
  // 101, 10.1 s later: 727.2 frames, so at frame 963.
  const std::string first = RunLevel("match-six-bites.csv", prefs);
  EXPECT_NE(first.find("235 log M A T C H = started\n"), std::string::npos) << first;
  EXPECT_NE(first.find("253 log M A T C H = +1 points, score 1\n"), std::string::npos) << first;
  // The bites come 36 frames apart: 253 + 5 * 36 = 433 for the sixth.
  EXPECT_NE(first.find("433 log M A T C H = +1 points, score 6\n"), std::string::npos) << first;
  // One search string spans three lines, so they must follow one another directly and in this
  // order.
  EXPECT_NE(first.find("963 log M A T C H = ended\n963 log NEW RECORD\n963 log LEVEL UNLOCKED\n"), std::string::npos)
      << first;
  std::string stored = Read(prefs);
  EXPECT_NE(stored.find("int MatchTest 6\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("int MatchTestnew 1\n"), std::string::npos) << stored;

  // The 3 points of this run meet the stored best of 6, so no record may be reported.
  const std::string second = RunLevel("match-three-bites.csv", prefs);
  EXPECT_NE(second.find("325 log M A T C H = +1 points, score 3\n"), std::string::npos) << second;
  EXPECT_NE(second.find("963 log M A T C H = ended\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("NEW RECORD"), std::string::npos) << second;
  EXPECT_EQ(Read(prefs), stored) << "a lower score leaves the store as it was";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace peck
