// Cost of the navigation service: baking a level's walkable surface, and stepping a crowd of agents.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/Navigation.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

constexpr float kFrame = 1.0f / 72;

// A 100 m x 100 m level: a floor in 1 m tiles (20,000 triangles) and 50 boxes of 1 to 4 m standing on it.
NavMeshBuilder MakeLevel() {
  NavMeshBuilder b;
  for (int x = 0; x < 100; ++x)
    for (int z = 0; z < 100; ++z)
      b.AddQuad({static_cast<float>(x) - 49.5f, 0, static_cast<float>(z) - 49.5f}, {1, 1});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> where(-45, 45), size(1, 4), turn(0, 90);
  for (int i = 0; i < 50; ++i) {
    const Vector3 s{size(rng), 2, size(rng)};
    b.AddBox({where(rng), 1, where(rng)}, s, Quaternion::Euler(0, turn(rng), 0));
  }
  return b;
}

void BM_BakeLevel(benchmark::State& state) {
  World world;
  const NavMeshBuilder level = MakeLevel();
  NavMeshBuildSettings settings;
  settings.agentRadius = 0.4f;
  settings.cellSize = static_cast<float>(state.range(0)) / 100.0f;
  Navigation& nav = world.Service<Navigation>();
  bench::AllocScope allocs(state);  // one bake counts as one frame
  for (auto _ : state) allocs.Frame([&] { benchmark::DoNotOptimize(nav.Bake(level, settings)); });
  state.counters["polygons"] = static_cast<double>(nav.PolygonCount());
  state.counters["cell_cm"] = static_cast<double>(state.range(0));
}

// N agents wander the level: whoever arrives is sent to the next of a fixed list of surface points.
void BM_CrowdFrame(benchmark::State& state) {
  World world;
  Navigation& nav = world.Service<Navigation>();
  NavMeshBuildSettings settings;
  settings.agentRadius = 0.4f;
  if (!nav.Bake(MakeLevel(), settings)) {
    state.SkipWithError("bake failed");
    return;
  }
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> where(-48, 48);
  std::vector<Vector3> points;
  for (int i = 0; i < 4096; ++i) {
    NavMeshHit hit;
    if (nav.SamplePosition({where(rng), 0, where(rng)}, hit, 3, kNavAllAreas)) points.push_back(hit.position);
  }
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<NavMeshAgent*> agents;
  for (std::size_t i = 0; i < count; ++i) {
    SceneObject* o = SceneObject::Create("Walker");
    o->transform().SetPosition(points[i % points.size()]);
    auto* a = o->AddComponent<NavMeshAgent>();
    a->radius = 0.4f;
    a->stoppingDistance = 0.5f;
    a->avoidancePriority = static_cast<int>(i % 100);
    agents.push_back(a);
  }
  for (int i = 0; i < 20; ++i) {
    SceneObject* o = SceneObject::Create("Post");
    o->transform().SetPosition(points[(count + static_cast<std::size_t>(i) * 37) % points.size()]);
    o->AddComponent<NavMeshObstacle>()->shape = NavMeshObstacleShape::Cylinder;
  }
  std::size_t next = count;
  auto frame = [&] {
    for (NavMeshAgent* a : agents)
      if (!a->hasPath() || (!a->pathPending() && a->remainingDistance() < a->stoppingDistance))
        a->SetDestination(points[next++ % points.size()]);
    world.Frame(kFrame);
  };
  for (int i = 0; i < 144; ++i) frame();  // warm-up: paths planned, buffers at size
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame(frame);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.counters["crowd"] = nav.CrowdSize();
}

// The dense case: N pigeon-sized agents crowd round one piece of bread, each sent to a point of a small ring
// around it (the eating places) and on to another once there, so they jostle for room all the time.
void BM_CrowdDense(benchmark::State& state) {
  World world;
  Navigation& nav = world.Service<Navigation>();
  NavMeshBuildSettings settings;
  settings.agentRadius = 0.3f;
  if (!nav.Bake(MakeLevel(), settings)) {
    state.SkipWithError("bake failed");
    return;
  }
  NavMeshHit centre;
  nav.SamplePosition({0, 0, 0}, centre, 5, kNavAllAreas);
  std::vector<Vector3> ring;
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * Mathf::PI * static_cast<float>(i) / 8;
    ring.push_back(centre.position + Vector3{Mathf::Cos(a), 0, Mathf::Sin(a)} * 0.8f);
  }
  const auto count = static_cast<std::size_t>(state.range(0));
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> around(-6, 6);
  std::vector<NavMeshAgent*> agents;
  for (std::size_t i = 0; i < count; ++i) {
    NavMeshHit start;
    nav.SamplePosition(centre.position + Vector3{around(rng), 0, around(rng)}, start, 3, kNavAllAreas);
    SceneObject* o = SceneObject::Create("Pigeon");
    o->transform().SetPosition(start.position);
    auto* a = o->AddComponent<NavMeshAgent>();
    a->radius = 0.3f;
    a->height = 0.6f;
    a->speed = 3;
    a->stoppingDistance = 0.2f;
    a->avoidancePriority = static_cast<int>(i % 100);
    agents.push_back(a);
  }
  std::size_t next = 0;
  auto frame = [&] {
    for (NavMeshAgent* a : agents)
      if (!a->hasPath() || (!a->pathPending() && a->remainingDistance() < a->stoppingDistance))
        a->SetDestination(ring[next++ % ring.size()]);
    world.Frame(kFrame);
  };
  for (int i = 0; i < 144; ++i) frame();
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame(frame);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

BENCHMARK(BM_BakeLevel)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdDense)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
