// Frame cost of the engine core: per-frame calls of many components, and many live routines.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Component.h"
#include "platform/World.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

class Spinner : public Component {
 public:
  float angle = 0;
  void OnFrame() override { angle += Time::DeltaTime(); }
};

class Ticker : public Component {
 public:
  long ticks = 0;
  Task Tick() {
    for (;;) {
      co_await NextFrame{};
      ++ticks;
    }
  }
  void OnFirstFrame() override { StartRoutine(Tick()); }
};

template <class T>
void RunFrames(benchmark::State& state) {
  World world;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) SceneObject::Create("o")->AddComponent<T>();
  for (int i = 0; i < 10; ++i) world.Frame(1.0f / 72);  // warm-up: first frames, pools, lists
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame([&] { world.Frame(1.0f / 72); });
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ComponentFrameCalls(benchmark::State& state) { RunFrames<Spinner>(state); }
void BM_RoutinesResumingEveryFrame(benchmark::State& state) { RunFrames<Ticker>(state); }

// Closing a world: every object torn down with its moments. Half the objects are roots, half children of
// them, each with a component; the cost must grow in step with the count.
void BM_WorldTearDown(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    for (int i = 0; i < count / 2; ++i) {
      SceneObject* root = SceneObject::Create("r");
      root->AddComponent<Spinner>();
      SceneObject::Create("c", root)->AddComponent<Spinner>();
    }
    world->Frame(1.0f / 72);
    state.ResumeTiming();
    allocs.Frame([&] { world.reset(); });
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_WorldTearDown)->Arg(200000)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentFrameCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoutinesResumingEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
