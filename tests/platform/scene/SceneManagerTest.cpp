// Scene loads replace the running scene over several frames, keep persistent objects, and refuse overlaps.
#include <gtest/gtest.h>

#include "SceneTestComponents.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck {
namespace {

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Settings come first because the scenes loaded below use layer and tag names from them.
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    scenes.SetContentFolder(PECK_CONTENT_DIR "/test");
    // With the console off, the tests can check that messages still reach the capture and that
    // problems still reach the sink.
    Debug::SetEnabled(false);
    // The level name is put in front of the text, which is what the checks for "warning " and
    // "error " rely on.
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      messages.push_back(std::string(LogLevelName(level)) + " " + std::string(m));
    });
    Debug::SetProblemSink([this](LogLevel, std::string_view m) { problems.emplace_back(m); });
    SceneLoadResult first = scenes.LoadScene(0);
    ASSERT_TRUE(first) << first.error;
  }
  void TearDown() override {
    // Both callbacks hold this fixture's address, so they must be removed before it is destroyed.
    Debug::SetCapture({});
    Debug::SetProblemSink({});
    Debug::SetEnabled(true);
  }

  World world;
  // The world owns the service, so this reference is valid for as long as the world declared above
  // it.
  SceneManager& scenes = world.Service<SceneManager>();
  std::vector<std::string> messages;
  std::vector<std::string> problems;
};

TEST_F(SceneManagerTest, AsyncLoadProgressesOverFramesSwapsAtTheEndOfAFrameAndKeepsPersistentObjects) {
  ASSERT_EQ(scenes.ActiveSceneIndex(), 0);
  SceneObject* keeper = world.Find("Keeper");
  ASSERT_NE(keeper, nullptr);
  keeper->MarkPersistent();
  // A Ref tests false once its object is destroyed, which a raw pointer cannot show, so the swap
  // is followed through these three.
  Ref<SceneObject> kept = keeper, old = world.Find("FirstOnly"), oldChild = world.Find("FirstOnly/Child");

  AsyncLoad& load = scenes.LoadSceneAsync(1);
  EXPECT_EQ(load.progress, 0);
  EXPECT_FALSE(load.isDone);
  std::vector<float> progress;
  // The limit of ten frames keeps a load that does not finish from hanging the test.
  while (!load.isDone && progress.size() < 10) {
    world.Frame(1.0f / 72);
    progress.push_back(load.progress);
    if (!load.isDone) {
      EXPECT_TRUE(old) << "the old scene runs until the swap";
    }
  }
  ASSERT_TRUE(load.isDone);
  EXPECT_FALSE(load.failed) << load.error;
  // At least three frames are needed, so a load that did all its work in one frame would fail
  // here.
  EXPECT_GE(progress.size(), 3u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress.front(), 1);
  EXPECT_EQ(progress.back(), 1);

  EXPECT_FALSE(old);
  EXPECT_FALSE(oldChild);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(keeper->ActiveInHierarchy());
  SceneObject* fresh = world.Find("SecondOnly");
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->ActiveInHierarchy());
  SceneObject* crate = world.Find("Crate");
  ASSERT_NE(crate, nullptr);
  // Creation in the new scene also runs after its references are set, as with a direct load.
  EXPECT_TRUE(crate->GetComponent<scenetest::Mover>()->targetSetAtCreate);
  EXPECT_EQ(scenes.ActiveSceneIndex(), 1);
  EXPECT_EQ(scenes.ActiveSceneName(), "Second");
}

TEST_F(SceneManagerTest, ALoadAskedForWhileOneRunsIsRefusedAndReported) {
  AsyncLoad& running = scenes.LoadSceneAsync(1);
  world.Frame(1.0f / 72);
  // The refused request gets a result of its own that is already done, so code waiting on it does
  // not wait forever, and the first load's state is left alone.
  AsyncLoad& second = scenes.LoadSceneAsync(0);
  EXPECT_TRUE(second.refused);
  EXPECT_TRUE(second.isDone);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("warning scene load of"), std::string::npos) << messages.back();
  // A tenth of a second at 72 frames per second is about seven frames, enough for the first load
  // to finish.
  world.RunFor(0.1, 72);
  EXPECT_TRUE(running.isDone);
  EXPECT_FALSE(running.failed);
  EXPECT_EQ(scenes.ActiveSceneIndex(), 1) << "the first load went on";
}

TEST_F(SceneManagerTest, AListedSceneWithoutAFileFailsItsLoadAndTheRunningSceneStays) {
  AsyncLoad& load = scenes.LoadSceneAsync(2);
  world.RunFor(0.1, 72);
  EXPECT_TRUE(load.isDone);
  EXPECT_TRUE(load.failed);
  EXPECT_NE(load.error.find("missing.yaml"), std::string::npos) << load.error;
  EXPECT_NE(world.Find("FirstOnly"), nullptr);
  EXPECT_EQ(scenes.ActiveSceneIndex(), 0);
  ASSERT_FALSE(messages.empty());
  // Searching backwards from position 0 can match just at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(messages.back().rfind("error ", 0), 0u) << messages.back();
  // Comparing the whole list also proves that the failure was reported once and not repeated each
  // frame.
  EXPECT_EQ(problems, (std::vector<std::string>{"scene load failed: " + load.error}))
      << "told to the user while the console is off";

  // The direct load reports the same missing file through its result, with the scene's index and
  // listed name.
  SceneLoadResult now = scenes.LoadScene(2);
  EXPECT_FALSE(now);
  EXPECT_NE(now.error.find("scene 2 (Missing)"), std::string::npos) << now.error;
}

TEST_F(SceneManagerTest, QuitSetsTheFlagTheRunnerReads) {
  EXPECT_FALSE(scenes.QuitRequested());
  scenes.Quit();
  // Read through Get() to show that it reaches the same manager as the world's service.
  EXPECT_TRUE(SceneManager::Get().QuitRequested());
}

}  // namespace
}  // namespace peck
