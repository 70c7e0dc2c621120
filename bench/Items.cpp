// Cost of a level's pickups per frame: every pickup's lost watch, and one pickup a frame lost, given back
// and handed out again (slot reset, watch and pop-in started, growth on the shared scaling component).
#include <benchmark/benchmark.h>

#include <vector>

#include "common/GenericScripts.h"
#include "common/ObjectPooler.h"
#include "common/PoolId.h"
#include "match/Item.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

void BM_PickupsWatchAndRecycle(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  SceneObject::Create("Scripts")->AddComponent<GenericScripts>();
  SceneObject* original = SceneObject::Create("Pickup");
  original->AddComponent<PoolId>();
  auto* item = original->AddComponent<Item>();
  item->slots = 6;
  item->scaleDelay = 0.05f;
  item->scaleTime = 0.2f;
  item->radialCenter = SceneObject::Create("Center", original);
  item->radar = SceneObject::Create("Radar", original);
  world.MarkTemplate(*original);
  ObjectPooler* pooler = SceneObject::Create("Pooler")->AddComponent<ObjectPooler>();
  ObjectPoolItem pool;
  pool.poolObject = original;
  pool.amount = count;
  pooler->poolItems.push_back(pool);
  world.Frame(1.0f / 72);  // fills the pool

  std::vector<SceneObject*> out;
  for (int i = 0; i < count; ++i) {
    SceneObject* go = pooler->GetPooledObject(pooler->poolItems[0]);
    go->transform().SetPosition({static_cast<float>(i), 1, 0});
    go->SetActive(true);
    out.push_back(go);
  }
  std::size_t next = 0;
  auto step = [&] {
    // One pickup falls out of the level; its watch gives it back this frame, and it is thrown in again.
    SceneObject* lost = out[next];
    lost->transform().SetPosition({0, -10, 0});
    world.Frame(1.0f / 72);
    SceneObject* go = pooler->GetPooledObject(pooler->poolItems[0]);
    go->transform().SetPosition({0, 1, 0});
    go->SetActive(true);
    out[next] = go;
    next = (next + 1) % out.size();
  };
  for (int i = 0; i < 2 * count; ++i) step();  // warm-up: every pickup has been recycled once
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame(step);
}

BENCHMARK(BM_PickupsWatchAndRecycle)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
