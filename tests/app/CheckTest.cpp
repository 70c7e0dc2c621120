// `peck --check` on the shipped content and on a broken copy of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

#include "app/PeckProcess.h"

namespace peck {
namespace {

namespace fs = std::filesystem;
using testing::Peck;

// A copy of the shipped settings, assets and templates with a scene list of two of the test scenes.
class ContentCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("peck-check-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    const fs::path shipped = PECK_CONTENT_DIR;
    fs::copy_file(shipped / "settings.yaml", root / "settings.yaml");
    fs::copy(shipped / "assets", root / "assets", fs::copy_options::recursive);
    fs::copy(shipped / "templates", root / "templates", fs::copy_options::recursive);
    fs::copy_file(shipped / "test/peck-target.yaml", root / "scenes/Target.yaml");
    fs::copy_file(shipped / "test/locomotion-level.yaml", root / "scenes/Walk.yaml");
    Write("scenes.yaml", "scenes:\n  - {name: Target, file: scenes/Target.yaml}\n  - {name: Walk, file: scenes/Walk.yaml}\n");
  }
  void TearDown() override { fs::remove_all(root); }

  void Write(const std::string& file, const std::string& text) { std::ofstream(root / file) << text; }
  std::string Read(const std::string& file) {
    std::ostringstream text;
    text << std::ifstream(root / file).rdbuf();
    return text.str();
  }
  std::string Check() { return Peck("--check --content " + root.string()).output; }

  fs::path root;
};

TEST_F(ContentCopy, PassesOnSoundContentAndListsEveryProblemOfABrokenCopyWithFileAndLine) {
  int templates = 0;
  for (const auto& file : fs::directory_iterator(root / "templates")) templates += file.path().extension() == ".yaml";
  testing::RunResult run = Peck("--check --content " + root.string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("2 scenes and " + std::to_string(templates) + " templates loaded, 0 problems"),
            std::string::npos)
      << run.output;

  // Three faults in three files: a misspelt field in a template, broken YAML in a scene, a listed scene
  // without its file. Each is reported once at its place (the scene that places the broken template fails
  // with the template's message); the sound files still load.
  std::string rig = Read("templates/PlayerRig.yaml");
  const std::string field = "        zTreshold: 0.06";
  const std::size_t at = rig.find(field);
  ASSERT_NE(at, std::string::npos);
  rig.replace(at, field.size(), "        zTreshhold: 0.06");
  Write("templates/PlayerRig.yaml", rig);
  Write("scenes/Walk.yaml", "objects:\n  - name: Ground\n    transform: {position: [0, 0, 0}\n");
  Write("scenes.yaml", Read("scenes.yaml") + "  - {name: Gone, file: scenes/Gone.yaml}\n");
  run = Peck("--check --content " + root.string());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const int rigLine = 1 + static_cast<int>(std::count(rig.begin(), rig.begin() + static_cast<long>(at), '\n'));
  for (const std::string& expected : std::vector<std::string>{
           "templates/PlayerRig.yaml:" + std::to_string(rigLine) + ":", "did you mean \"zTreshold\"",
        "scenes/Walk.yaml:3:", "malformed YAML", "scenes.yaml:4:5: scene 2 \"Gone\" has no file scenes/Gone.yaml",
        "0 scenes and " + std::to_string(templates - 1) + " templates loaded, 3 problems"})
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
}

TEST(CheckTest, TheShippedContentPasses) {
  const testing::RunResult run = Peck("--check");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("9 scenes and "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" templates loaded, 0 problems"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace peck
