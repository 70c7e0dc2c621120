// Frame cost of a level reached through the game's own flow (splash, set-up, title, the level behind the
// fader), with the level's music playing, the music switching tracks and the pitch bending every two
// seconds, and the back key's watch running.
#include <benchmark/benchmark.h>

#include <string>

#include "audio/PitchBend.h"
#include "audio/PlayerMusic.h"
#include "flow/LoadingManager.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerManager.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;

void BM_LevelFrameAfterTheFlowWithMusicAndPitch(benchmark::State& state) {
  World world;
  if (!bench::LoadContent(state, world)) return;
  world.Service<Preferences>().Open("/dev/null");
  SceneManager& scenes = world.Service<SceneManager>();
  scenes.SetContentFolder(PECK_CONTENT_DIR);
  if (const SceneLoadResult first = scenes.LoadScene(0); !first) {
    state.SkipWithError(first.error.c_str());
    return;
  }
  Debug::SetEnabled(false);
  auto until = [&](const char* scene) {
    for (int i = 0; i < 72 * 10; ++i) {
      world.Frame(kDt);
      const LoadingManager* loader = LoadingManager::Instance();
      if (scenes.ActiveSceneName() == scene && loader && !loader->loading && !loader->loadNext) return true;
    }
    return false;
  };
  if (!until("Title")) {
    state.SkipWithError("the flow did not reach the title");
    return;
  }
  LoadingManager::Instance()->LoadNext(LoadingManager::GameScenes::Level01);
  if (!until("Level01")) {
    state.SkipWithError("the flow did not reach level 1");
    return;
  }
  PlayerManager* hub = PlayerManager::Instance();
  PlayerMusic* music = hub->music.Get();
  PitchBend* bend = hub->pitch.Get();
  if (!music || !bend) {
    state.SkipWithError("the rig has no music or pitch bend");
    return;
  }
  long frame = 0;
  auto step = [&] {
    ++frame;
    if (frame % 144 == 0) music->PlayNext(frame % 288 == 0 ? 2 : 3, 1);
    if (frame % 144 == 72) bend->DoRepitch();
    world.Frame(kDt);
  };
  // Warm-up: every switch, fade and bend has run, overlapping, so the routine frames have grown to their need.
  for (int i = 0; i < 72 * 16; ++i) step();
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame(step);
}

BENCHMARK(BM_LevelFrameAfterTheFlowWithMusicAndPitch)->Iterations(72 * 8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
