// Cost of handing pooled copies out and taking them back during a running level.
#include <benchmark/benchmark.h>

#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "platform/World.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

// Each frame: take a copy, switch it on, and give back the one taken `live` frames earlier, so `live`
// copies stay out while the take scans past them.
void BM_PoolTakeAndDropPerFrame(benchmark::State& state) {
  World world;
  const int live = static_cast<int>(state.range(0));
  SceneObject* original = SceneObject::Create("Bread");
  original->AddComponent<PoolId>();
  world.MarkTemplate(*original);
  ObjectPooler* pooler = SceneObject::Create("Pooler")->AddComponent<ObjectPooler>();
  ObjectPoolItem item;
  item.poolObject = original;
  item.amount = live + 1;
  pooler->poolItems.push_back(item);
  world.Frame(1.0f / 72);  // fills the pool
  ObjectPoolItem& pool = pooler->poolItems[0];

  std::vector<SceneObject*> out(static_cast<std::size_t>(live), nullptr);
  std::size_t next = 0;
  auto step = [&] {
    if (SceneObject* old = out[next]) pooler->DropPooledObject(pool, old);
    SceneObject* go = pooler->GetPooledObject(pool);
    go->SetActive(true);
    out[next] = go;
    next = (next + 1) % out.size();
    world.Frame(1.0f / 72);
  };
  for (int i = 0; i < 2 * live; ++i) step();  // warm-up: every copy has been out once
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame(step);
}

BENCHMARK(BM_PoolTakeAndDropPerFrame)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
