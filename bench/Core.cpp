// Frame cost of the engine core: per-frame calls of many components, and many live routines.
#include <benchmark/benchmark.h>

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

BENCHMARK(BM_ComponentFrameCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoutinesResumingEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
