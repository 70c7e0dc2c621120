// Frames of the match test level played by the bot: it looks through the head camera, aims, thrusts and
// eats the bread, and the game answers. The first benchmark times whole frames; the second times the
// bot's own share (its device sample: the look, the choice and the head motion) in the same play.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/BotDriver.h"
#include "platform/devices/Devices.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace {

using namespace peck;

constexpr float kDt = 1.0f / 72;

bool LoadMatchLevel(World& world, benchmark::State& state) {
  Debug::SetEnabled(false);
  Preferences::SetDefaultFile("/dev/null");
  if (!bench::LoadContent(state, world)) return false;
  return bench::LoadScene(state, world, "test/match-level.yaml");
}

void BM_BotMatchFrame(benchmark::State& state) {
  World world(3);
  world.Service<Devices>().UseDriver<BotDriver>(3);
  if (!LoadMatchLevel(world, state)) return;
  for (int i = 0; i < 72 * 4; ++i) world.Frame(kDt);  // into the match: the start button is pecked
  bench::AllocScope scope(state);
  for (auto _ : state) scope.Frame([&] { world.Frame(kDt); });
}
BENCHMARK(BM_BotMatchFrame);

// The bot's sample alone: the world runs its frames with no driver and the bot is asked in between, as
// the device service would ask it.
void BM_BotSample(benchmark::State& state) {
  World world(3);
  if (!LoadMatchLevel(world, state)) return;
  BotDriver bot(3);
  DeviceFrame readings;
  long frame = 0;
  for (int i = 0; i < 72 * 4; ++i) {
    world.Frame(kDt);
    bot.Sample(++frame, readings);
  }
  bench::AllocScope scope(state);
  for (auto _ : state) {
    world.Frame(kDt);
    const auto start = std::chrono::steady_clock::now();
    scope.Frame([&] { bot.Sample(++frame, readings); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_BotSample)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
