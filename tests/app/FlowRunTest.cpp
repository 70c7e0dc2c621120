// The runner without --scene: the game's own flow from build index 0, its messages, and the back key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/PeckProcess.h"

namespace peck {
namespace {

namespace fs = std::filesystem;
using testing::Peck;
using testing::RunResult;

class FlowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "peck-run-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  /// A trace of `rows` frames at 72 Hz, the head still at 1.6 m, the back key held in the given frames
  /// (counted from 1).
  std::string BackKeyTrace(int rows, const std::vector<std::pair<int, int>>& held) {
    const fs::path file = folder / "back.csv";
    std::ofstream out(file);
    out << "dt,px,py,pz,yaw,pitch,roll,ax,ay,az,wx,wy,wz,back\n";
    for (int row = 1; row <= rows; ++row) {
      bool back = false;
      for (auto [from, to] : held) back = back || (row >= from && row <= to);
      out << "0.01388888889,0,1.6,0,0,0,0,0,0,0,0,0,0," << (back ? 1 : 0) << "\n";
    }
    return file.string();
  }
  std::string Prefs() const { return "--prefs " + (folder / "preferences").string(); }

  fs::path folder;
};

TEST_F(FlowRunTest, TwentySecondsFromSceneZeroShowTheFlowReachingTheTitle) {
  const RunResult run = Peck("--seconds 20 --log " + Prefs());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output,
            "28 scene Setup\n"
            "31 log SET TO STEREO\n"
            "31 scene Title\n"
            "32 log S C E N E = player Moved  (0.00, 0.00, 0.00)\n"
            "68 log S C E N E = ready SceneSetup\n");
}

// The first press shows the sign for a real second; a second press within it quits, with exit code 0.
TEST_F(FlowRunTest, TheBackKeyPressedTwiceWithinASecondQuits) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> held;
    std::string quit;  // the quit line, "" when the run goes on to its end
  } cases[] = {
      {"twice, 0.5 s apart", {{100, 104}, {136, 140}}, "136 quit\n"},
      {"held for two seconds: one press", {{100, 244}}, ""},
      {"twice, 1.5 s apart", {{100, 104}, {208, 212}}, ""},
      {"three times: the third press is a new first", {{100, 101}, {180, 181}, {230, 231}}, "230 quit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Peck("--seconds 5 --log --head-trace " + BackKeyTrace(360, c.held) + " " + Prefs());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::size_t quit = run.output.find(" quit\n");
    if (c.quit.empty()) {
      EXPECT_EQ(quit, std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1), c.quit) << run.output;
    }
  }
}

}  // namespace
}  // namespace peck
