// Frame cost of the match test level while the match runs: the player's display counts the time down with
// its bumps and ticks, the points counter and score bar follow a bite every half second, and the match
// music plays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/PlayerManager.h"
#include "support/AllocCounter.h"
#include "support/Content.h"
#include "ui/PlayerUI.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;

void BM_MatchFrameWithTheDisplayCounting(benchmark::State& state) {
  World world;
  if (!bench::LoadContent(state, world)) return;
  world.Service<Preferences>().Open("/dev/null");
  if (!bench::LoadScene(state, world, "test/match-level.yaml")) return;
  Debug::SetEnabled(false);
  for (int i = 0; i < 30; ++i) world.Frame(kDt);
  MatchManager* match = MatchManager::Instance();
  PlayerManager* hub = PlayerManager::Instance();
  if (!match || !hub || !hub->ui.Get()) {
    state.SkipWithError("the match level has no match or no player display");
    return;
  }
  match->CallLoaded();
  hub->ui->StartInGame();  // the count-in: its pops, the music fading out, then the match and its music
  for (int i = 0; i < 72 * 4 && !match->matchRunning; ++i) world.Frame(kDt);
  if (!match->matchRunning) {
    state.SkipWithError("the count-in did not start the match");
    return;
  }
  SceneObject* player = &hub->sceneObject();
  long frame = 0;
  auto step = [&] {
    if (++frame % 36 == 0) match->AddScore(player, 1);
    world.Frame(kDt);
  };
  // Warm-up: bumps, ticks and bites have run and overlapped, so the routine slots have grown to their need.
  for (int i = 0; i < 72 * 3; ++i) step();
  const std::uint64_t physicsBefore = PhysicsWorld::LibraryAllocations();
  {
    bench::AllocScope allocs(state);
    for (auto _ : state) allocs.Frame(step);
  }
  // The part of allocs_per_frame made inside the physics library's own allocator (contact bookkeeping).
  state.counters["physics_allocs_per_frame"] =
      static_cast<double>(PhysicsWorld::LibraryAllocations() - physicsBefore) / static_cast<double>(state.iterations());
  state.counters["match_running"] = match->matchRunning ? 1 : 0;
}

// 5 s of the 10 s match after 3 s of warm-up: the timer's last seconds with their bumps and ticks.
BENCHMARK(BM_MatchFrameWithTheDisplayCounting)->Iterations(72 * 5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
