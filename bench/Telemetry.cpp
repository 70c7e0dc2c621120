// Writing the telemetry rows of one frame: the player and a pool's worth of objects in use among others
// that are not chosen, to the null device. Measures the walk and the formatting; the rows go out through
// the file's buffer only.

#include <benchmark/benchmark.h>

#include <string>

#include "app/Telemetry.h"
#include "common/PoolId.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "support/AllocCounter.h"

namespace {

using namespace peck;

void BM_TelemetryFrame(benchmark::State& state) {
  World world;
  world.settings().tags.push_back("player");
  SceneObject* player = SceneObject::Create("Player");
  player->SetTag("player");
  SceneObject::Create("Head", player);
  const int pooled = static_cast<int>(state.range(0));
  for (int i = 0; i < pooled * 2; ++i) {
    SceneObject* o = SceneObject::Create("Bread (" + std::to_string(i) + ")");
    o->transform().SetPosition({static_cast<float>(i), 0, 2});
    o->AddComponent<PoolId>()->poolId = 0;
    o->SetActive(i % 2 == 0);  // half the pool is in use
    SceneObject::Create("Crumb", o);
  }
  world.Frame(1.0f / 72);
  Telemetry telemetry;
  std::string error;
  if (!telemetry.Open("/dev/null", "", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 100; ++i) telemetry.Write(world);
  peck::bench::AllocScope scope(state);
  for (auto _ : state) scope.Frame([&] { telemetry.Write(world); });
  state.counters["rows_per_frame"] = 1 + pooled;
}

}  // namespace

BENCHMARK(BM_TelemetryFrame)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
