#pragma once
// The game's own scenes from build index 0, in one world driven frame by frame: the content folder's
// settings, assets and scene list, a preference store in a folder of the test's own, and a scripted
// headset at rest. `Trace` records, frame by frame, what the flow shows of itself: scene changes, the
// loader's state, the fader's clip and cover, the player's game mode and the flow's log lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "flow/LoadingManager.h"
#include "flow/SceneSetup.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/rendering/Renderer.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerManager.h"
#include "ui/UI_PlayerFader.h"

namespace peck::testing {

inline constexpr float kFlowDt = 1.0f / 72;

class FlowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "peck-flow-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    world.Service<Preferences>().Open(folder / "preferences");
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    scenes = &world.Service<SceneManager>();
    scenes->SetContentFolder(PECK_CONTENT_DIR);
    ASSERT_TRUE(scenes->LoadSceneList(error)) << error;
    driver = &Devices::Current().UseDriver<ScriptedDriver>();
    driver->next.head.position = {0, 1.6f, 0};
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      if (m.rfind("S C E N E", 0) == 0 || level == LogLevel::Error) events.push_back(std::string(m));
    });
  }
  void TearDown() override {
    Debug::SetCapture({});
    std::filesystem::remove_all(folder);
  }

  /// Loads build index 0 and runs until the title has been revealed.
  void StartToTitle() {
    const SceneLoadResult first = scenes->LoadScene(0);
    ASSERT_TRUE(first) << first.error;
    ASSERT_TRUE(RunUntil([&] { return Revealed("Title"); }, 400)) << Joined();
  }

  /// One frame, recording every change of what the flow shows.
  void Frame() {
    world.Frame(kFlowDt);
    Note("scene", scenes->ActiveSceneName(), shown.scene);
    LoadingManager* loader = LoadingManager::Instance();
    Note("loader", !loader ? "none" : loader->loadNext ? "closing" : loader->loading ? "loading" : "idle", shown.loader);
    UI_PlayerFader* fader = UI_PlayerFader::OfPlayer();
    std::string clip = "none";
    if (fader && fader->anim->IsPlaying()) clip = fader->anim->CurrentClip() == fader->inClip ? "close" : "open";
    Note("fade", clip, shown.fade);
    Note("cover", fader && fader->rend->IsShown() ? "on" : "off", shown.cover);
    PlayerManager* hub = PlayerManager::Instance();
    static const char* const modes[] = {"Selection", "Action", "Locked"};
    Note("mode", hub ? modes[static_cast<int>(hub->gameMode)] : "none", shown.mode);
  }
  /// Runs frames until `done` holds (checked after each frame); false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  /// The scene `name` is loaded and its loader has handed it its start.
  bool Revealed(const std::string& name) const {
    const LoadingManager* loader = LoadingManager::Instance();
    return scenes->ActiveSceneName() == name && loader && !loader->loading && !loader->loadNext;
  }
  /// The events since the last call, and forgets them.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
  std::string Joined() const {
    std::string s;
    for (const std::string& e : events) s += e + "\n";
    return s;
  }

  World world;
  std::filesystem::path folder;
  SceneManager* scenes = nullptr;
  ScriptedDriver* driver = nullptr;
  std::vector<std::string> events;  // in the order they happened: "scene Title", "fade close", log lines

 private:
  void Note(const char* what, const std::string& now, std::string& last) {
    if (now == last) return;
    last = now;
    events.push_back(std::string(what) + " " + now);
  }
  struct Shown {
    std::string scene, loader = "none", fade = "none", cover = "off", mode = "none";
  } shown;
};

}  // namespace peck::testing
