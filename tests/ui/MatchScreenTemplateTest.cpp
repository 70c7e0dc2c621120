// The match screen template placed in a level with the player's rig: pecking START runs the display's
// count-in into the match; after the match the screen comes back and EXIT leaves to the level selection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "flow/LoadingManager.h"
#include "match/MatchManager.h"
#include "match/MatchUI.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/PlayerManager.h"
#include "player/RayHit.h"
#include "ui/PlayerUI.h"
#include "ui/UI_StartMatch.h"
#include "ui/UI_SuperExitMatch.h"

namespace peck {
namespace {

// Both tests build a fresh World in the same order: project settings, assets, a preference file
// named after the process, then the level, and run one frame before they read the manager
// singletons. They press buttons by invoking the Hit event of a button's RayHit, so no head motion
// or peck detection takes part. Time passes in fixed steps of 1/72 s. The first test follows the
// screen from reveal to scene request, while the second repeats the reveal and the return for four
// headings and checks where the buttons stand.
constexpr float kDt = 1.0f / 72;

TEST(MatchScreenTemplateTest, StartRunsTheMatchAndExitLeavesOnceTheScreenHasClosed) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  const std::string prefs = ::testing::TempDir() + "match-screen-preferences-" + std::to_string(::getpid());
  world.Service<Preferences>().Open(prefs);
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult level = loader.LoadFile(PECK_CONTENT_DIR "/test/match-screen.yaml");
  ASSERT_TRUE(level) << level.error;
  LoadingManager* scenes = SceneObject::Create("Loader")->AddComponent<LoadingManager>();
  scenes->loading = true;  // the loader's own first load is refused: this level is not in the scene list
  // Steps whole frames until at least the given time has passed, so the count is rounded up: 0.1 s
  // is 7.2 frames and runs 8.
  auto frames = [&](double seconds) {
    for (double t = 0; t < seconds; t += kDt) world.Frame(kDt);
  };
  frames(kDt);
  scenes->loading = false;

  MatchManager* match = MatchManager::Instance();
  ASSERT_NE(match, nullptr);
  MatchUI* screen = match->matchUi.Get();
  ASSERT_NE(screen, nullptr);
  PlayerUI* ui = PlayerManager::Instance()->ui.Get();
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(screen->superExit.Get(), nullptr);
  // The destination is checked before anything is pressed, so a wrong scene in the level data
  // shows up here and not as a failed load at the end.
  EXPECT_EQ(screen->superExit->scene, GameScenes::LevelSelection);

  match->CallLoaded();
  EXPECT_EQ(screen->transform().Parent(), &ui->uiRotator->transform()) << "the screen turns with the view";
  frames(0.5);
  SceneObject* start = screen->start.Get();
  SceneObject* exit = screen->exit.Get();
  EXPECT_EQ(start->transform().LocalScale().x, 1);
  EXPECT_EQ(exit->transform().LocalScale().x, 1);

  // No frame runs between the press and the next two checks, so the button has to mark itself hit
  // and switch its collider off within the event call.
  start->GetComponent<RayHit>()->Hit.Invoke();
  EXPECT_TRUE(start->GetComponent<UI_StartMatch>()->isHit);
  EXPECT_FALSE(screen->startCollider->Enabled());
  frames(4);
  EXPECT_TRUE(match->matchRunning) << "the count-in started the match";
  EXPECT_FALSE(start->ActiveSelf());
  EXPECT_FALSE(exit->ActiveSelf());

  frames(2.5 + 1.5 + 0.5);  // the match's time, the screen's end delay and the pop
  EXPECT_FALSE(match->matchRunning);
  EXPECT_TRUE(exit->ActiveSelf());
  EXPECT_EQ(exit->transform().LocalScale().x, 1);
  EXPECT_TRUE(screen->exitCollider->Enabled());
  EXPECT_FALSE(start->ActiveSelf()) << "start does not come back";

  // Held as a Ref because the screen object is destroyed further down: Get() then gives null,
  // while the plain pointers screen and exit must not be followed any more.
  Ref<SceneObject> screenObject = &screen->sceneObject();
  exit->GetComponent<RayHit>()->Hit.Invoke();
  frames(0.1);
  EXPECT_TRUE(screenObject.Get()) << "still shrinking";
  EXPECT_FALSE(scenes->loadNext);
  frames(0.5);
  EXPECT_FALSE(screenObject.Get()) << "the screen goes before the load";
  EXPECT_TRUE(scenes->loadNext);
  EXPECT_EQ(scenes->toLoad, GameScenes::LevelSelection);
  std::filesystem::remove(prefs);
}

// However the rig faces when the level is revealed, and wherever the player looks when the match ends,
// the buttons stand in front of the head, within pecking reach.
TEST(MatchScreenTemplateTest, OpensAndComesBackInFrontOfTheHead) {
  for (const float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
    SCOPED_TRACE(heading);
    World world;
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    // The name is the same for all four headings, so the file is removed at the end of each pass
    // to give the next one an empty store.
    const std::string prefs = ::testing::TempDir() + "match-screen-heading-preferences-" + std::to_string(::getpid());
    world.Service<Preferences>().Open(prefs);
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult level = loader.LoadFile(PECK_CONTENT_DIR "/test/match-screen.yaml");
    ASSERT_TRUE(level) << level.error;
    auto frames = [&](double seconds) {
      for (double t = 0; t < seconds; t += kDt) world.Frame(kDt);
    };
    frames(kDt);
    MatchManager* match = MatchManager::Instance();
    ASSERT_NE(match, nullptr);
    MatchUI* screen = match->matchUi.Get();
    PlayerUI* ui = PlayerManager::Instance()->ui.Get();
    ASSERT_TRUE(screen && ui && ui->cam.Get());
    Transform& head = ui->cam->transform();
    Transform* rig = head.Parent();
    ASSERT_NE(rig, nullptr);
    // Drops the height from the look direction and from the offset to the button, then splits the
    // offset into a part along the look and a part across it. A button 1.4 ahead and 0.5 aside
    // passes; one 0.5 ahead and 1.4 aside fails both checks. The head must not look straight up or
    // down, as the flattened look would have no length.
    auto expectAhead = [&](const SceneObject* button, const char* what) {
      const Vector3 look = head.Forward();
      const Vector3 ahead = Vector3{look.x, 0, look.z}.Normalized();
      const Vector3 offset = button->transform().Position() - head.Position();
      const Vector3 flat{offset.x, 0, offset.z};
      EXPECT_GT(Vector3::Dot(flat, ahead), 1.0f) << what << " stands ahead of the head";
      EXPECT_LT((flat - ahead * Vector3::Dot(flat, ahead)).Magnitude(), 0.7f) << what << " is not off to the side";
    };

    // The rig turns before the reveal, so the screen has to take its heading from the rig as it
    // stands at CallLoaded.
    rig->SetRotation(Quaternion::Euler(0, heading, 0));
    match->CallLoaded();
    frames(0.5);
    expectAhead(screen->start.Get(), "start");
    expectAhead(screen->exit.Get(), "exit");

    screen->start->GetComponent<RayHit>()->Hit.Invoke();
    frames(4);
    ASSERT_TRUE(match->matchRunning);
    // This rotation is local and adds to the rig's own: with heading 90 the head is set to 225 on
    // a rig at 90, which makes 315 in the world.
    head.SetLocalRotation(Quaternion::Euler(0, heading + 135, 0));  // looking elsewhere when the match ends
    frames(2.5 + 1.5 + 0.5);
    ASSERT_TRUE(screen->exit->ActiveSelf());
    expectAhead(screen->exit.Get(), "exit after the match");
    std::filesystem::remove(prefs);
  }
}

}  // namespace
}  // namespace peck
