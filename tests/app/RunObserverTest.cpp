// The runner's account of a run, fed by a real world: scenes visited, a level played twice.
#include <gtest/gtest.h>

#include <string>

#include "app/RunObserver.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/PreferenceStore.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck {
namespace {

// Loads the project's settings and assets into a real world, makes three scene loads of ten frames
// each, then checks the visit records the observer built. Log lines reach the observer through the
// debug capture and frames through AfterFrame, so both are set up before the first scene loads.
// The two loads of match-level must come out as separate records, each with its own peck counts
// and time.
TEST(RunObserverTest, ALevelLoadedAgainIsASecondVisitAndThePecksGoToTheVisitTheyHappenIn) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  // The best scores are read from a store of the test's own.
  Preferences::SetDefaultFile(::testing::TempDir() + "/run-observer.prefs");
  RunObserver observer;
  Debug::SetCapture([&](long, LogLevel, std::string_view m) { observer.OnLog(m); });
  SceneManager& scenes = world.Service<SceneManager>();
  scenes.SetContentFolder(PECK_CONTENT_DIR);
  constexpr float kDt = 1.0f / 72;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      world.Frame(kDt);
      // Called after the world's frame, with the same step, so the observer sees the state that
      // frame left and its seconds add up to simulated time.
      observer.AfterFrame(world, kDt);
    }
  };
  ASSERT_TRUE(scenes.LoadScene(PECK_CONTENT_DIR "/test/peck-target.yaml"));
  frames(10);
  ASSERT_TRUE(scenes.LoadScene(PECK_CONTENT_DIR "/test/match-level.yaml"));
  frames(10);
  // Logged during the first match-level visit, so it must count there as a hard peck and leave the
  // second visit's hard count at 0.
  Debug::Log("CALL HARD!!!");
  ASSERT_TRUE(scenes.LoadScene(PECK_CONTENT_DIR "/test/match-level.yaml"));
  frames(10);
  Debug::Log("CALL PECK!!!");
  // The capture refers to the local observer, so it is removed before the observer goes away.
  Debug::SetCapture({});
  Preferences::SetDefaultFile(PreferenceStore::DefaultFile());

  ASSERT_EQ(observer.Levels().size(), 3u);
  EXPECT_EQ(observer.Levels()[0].scene, "peck-target");
  EXPECT_FALSE(observer.Levels()[0].IsLevel());
  const std::vector<const LevelRecord*> played = observer.Played();
  ASSERT_EQ(played.size(), 2u) << "the scene without a match is no level played";
  for (const LevelRecord* level : played) {
    EXPECT_EQ(level->scene, "match-level");
    EXPECT_EQ(level->target, 5);
    EXPECT_EQ(level->score, 0);
    EXPECT_EQ(level->best, 0);
    EXPECT_FALSE(level->won.has_value()) << "no match ended";
    // Ten frames of 1/72 s are about 0.139 s; visits merged into one record would show about
    // 0.278.
    EXPECT_NEAR(level->seconds, 10 * kDt, 1e-4);
  }
  EXPECT_EQ(played[0]->hardPecks, 1);
  EXPECT_EQ(played[1]->pecks, 1);
  EXPECT_EQ(played[1]->hardPecks, 0);
}

}  // namespace
}  // namespace peck
