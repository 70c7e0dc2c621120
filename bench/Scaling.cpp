// Frame cost of many running scalings on the shared scaling component.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/GenericScripts.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/ValueCurve.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

// `count` objects, each with a linear and a curve scaling that outlast the measured frames.
void BM_RunningScalingsPerFrame(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  GenericScripts* scripts = SceneObject::Create("GenericScripts")->AddComponent<GenericScripts>();
  const ValueCurve curve = ValueCurve::EaseInOut(0, 0, 1e6f, 1);
  for (int i = 0; i < count; ++i) {
    SceneObject* o = SceneObject::Create("Scaled");
    scripts->ScaleTo(o, 1e6f, 1, true);
    scripts->ScaleCurve(o, curve, true, false);
  }
  for (int i = 0; i < 10; ++i) world.Frame(1.0f / 72);
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame([&] { world.Frame(1.0f / 72); });
  state.SetItemsProcessed(state.iterations() * count * 2);
}

BENCHMARK(BM_RunningScalingsPerFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
