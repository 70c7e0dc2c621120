// Cost of the physics service: one step with 10, 100 and 1,000 dynamic bodies on a floor, and sphere
// sweeps (also with one collider moving), rays and overlaps against a level of 200 colliders. Allocation counts include Bullet's own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

std::uint64_t Allocations() { return bench::AllocationCount(); }

// Counts heap blocks taken inside each counted frame, by operator new and by Bullet.
class Allocs {
 public:
  explicit Allocs(benchmark::State& state) : state_(state) {}
  ~Allocs() { state_.counters["allocs_per_frame"] = frames_ ? static_cast<double>(inside_) / static_cast<double>(frames_) : 0; }
  template <class F>
  void Frame(F&& f) {
    const std::uint64_t start = Allocations();
    f();
    inside_ += Allocations() - start;
    ++frames_;
  }

 private:
  benchmark::State& state_;
  std::uint64_t inside_ = 0;
  std::int64_t frames_ = 0;
};

SceneObject* MakeBox(Vector3 position, Vector3 size) {
  SceneObject* o = SceneObject::Create("Box");
  o->transform().SetPosition(position);
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

// N boxes and balls dropped in a grid onto a floor; `awake` keeps them from sleeping, so every step
// simulates all of them (resting piles otherwise fall asleep after two seconds).
void BM_PhysicsStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool awake = state.range(1) != 0;
  World world;
  MakeBox({0, -0.5f, 0}, {200, 1, 200});
  std::vector<Rigidbody*> bodies;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  for (int i = 0; i < count; ++i) {
    const Vector3 p{1.5f * static_cast<float>(i % side - side / 2), 0.6f, 1.5f * static_cast<float>(i / side - side / 2)};
    SceneObject* o = SceneObject::Create("Body");
    o->transform().SetPosition(p);
    if (i % 2) o->AddComponent<SphereCollider>()->radius = 0.4f;
    else o->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
    bodies.push_back(o->AddComponent<Rigidbody>());
  }
  const float dt = world.time().fixedDeltaTime;
  auto frame = [&] {
    if (awake)
      for (Rigidbody* b : bodies) b->WakeUp();
    world.Frame(dt);
  };
  for (int i = 0; i < 120; ++i) frame();  // landed, buffers at their size
  Allocs allocs(state);
  for (auto _ : state) allocs.Frame(frame);
  state.counters["bodies"] = count;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep)->ArgsProduct({{10, 100, 1000}, {1, 0}})->ArgNames({"bodies", "awake"})->Unit(benchmark::kMicrosecond);

// 20 bodies on a floor whose scale pulses every frame (pickups popping in): shapes and mass properties
// change in place.
void BM_PhysicsStepScaling(benchmark::State& state) {
  World world;
  MakeBox({0, -0.5f, 0}, {200, 1, 200});
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 20; ++i) {
    SceneObject* o = MakeBox({1.5f * static_cast<float>(i % 5), 0.5f, 1.5f * static_cast<float>(i / 5)}, {0.8f, 0.8f, 0.8f});
    o->AddComponent<Rigidbody>();
    objects.push_back(o);
  }
  const float dt = world.time().fixedDeltaTime;
  int frameNumber = 0;
  auto frame = [&] {
    const float s = 0.6f + 0.4f * std::sin(0.1f * static_cast<float>(++frameNumber));
    for (SceneObject* o : objects) o->transform().SetLocalScale({s, s, s});
    world.Frame(dt);
  };
  for (int i = 0; i < 120; ++i) frame();
  Allocs allocs(state);
  for (auto _ : state) allocs.Frame(frame);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStepScaling)->Unit(benchmark::kMicrosecond);

// A 100 m × 100 m level: a floor and 200 boxes of 0.5 to 4 m, turned, on the default layer.
struct Level {
  World world;
  std::vector<Vector3> origins, directions;
  std::vector<SceneObject*> boxes;
  Level() {
    MakeBox({0, -0.5f, 0}, {100, 1, 100});
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> where(-48, 48), size(0.5f, 4), turn(0, 360), unit(-1, 1), height(0.5f, 3);
    for (int i = 0; i < 199; ++i) {
      SceneObject* o = MakeBox({where(rng), 1, where(rng)}, {size(rng), size(rng), size(rng)});
      o->transform().SetRotation(Quaternion::Euler(0, turn(rng), 0));
      boxes.push_back(o);
    }
    for (int i = 0; i < 1024; ++i) {
      origins.push_back({where(rng), height(rng), where(rng)});
      directions.push_back(Vector3{unit(rng), unit(rng) * 0.2f, unit(rng)}.Normalized());
    }
    world.Frame(world.time().fixedDeltaTime);
  }
};

void BM_SphereCast(benchmark::State& state) {
  Level level;
  RaycastHit hit;
  std::size_t i = 0, hits = 0;
  Allocs allocs(state);
  for (auto _ : state)
    allocs.Frame([&] {
      hits += Physics::SphereCast(level.origins[i], 0.8f, level.directions[i], hit, 10) ? 1 : 0;
      i = (i + 1) & 1023;
    });
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_fraction"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereCast);

// The same sweeps while one box of the level slides back and forth (a door, a moving crate): the query
// brings only that collider up to date, not the whole level.
void BM_SphereCastOneMoving(benchmark::State& state) {
  Level level;
  SceneObject* moving = level.boxes[17];
  const Vector3 home = moving->transform().Position();
  RaycastHit hit;
  std::size_t i = 0, hits = 0;
  int frame = 0;
  Allocs allocs(state);
  for (auto _ : state)
    allocs.Frame([&] {
      moving->transform().SetPosition(home + Vector3{0.01f * static_cast<float>(++frame & 63), 0, 0});
      hits += Physics::SphereCast(level.origins[i], 0.8f, level.directions[i], hit, 10) ? 1 : 0;
      i = (i + 1) & 1023;
    });
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_fraction"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereCastOneMoving);

void BM_SphereCastAll(benchmark::State& state) {
  Level level;
  std::vector<RaycastHit> hits;
  std::size_t i = 0;
  for (int k = 0; k < 1024; ++k) Physics::SphereCastAll(level.origins[k], 2, level.directions[k], hits, 5);  // warm
  Allocs allocs(state);
  for (auto _ : state)
    allocs.Frame([&] {
      benchmark::DoNotOptimize(Physics::SphereCastAll(level.origins[i], 2, level.directions[i], hits, 5));
      i = (i + 1) & 1023;
    });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereCastAll);

void BM_Raycast(benchmark::State& state) {
  Level level;
  RaycastHit hit;
  std::size_t i = 0;
  Allocs allocs(state);
  for (auto _ : state)
    allocs.Frame([&] {
      benchmark::DoNotOptimize(Physics::Raycast(level.origins[i], level.directions[i], hit, 30));
      i = (i + 1) & 1023;
    });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast);

void BM_OverlapSphere(benchmark::State& state) {
  Level level;
  std::vector<Collider*> found;
  std::size_t i = 0;
  for (int k = 0; k < 1024; ++k) Physics::OverlapSphere(level.origins[k], 3, found);  // warm
  Allocs allocs(state);
  for (auto _ : state)
    allocs.Frame([&] {
      benchmark::DoNotOptimize(Physics::OverlapSphere(level.origins[i], 3, found));
      i = (i + 1) & 1023;
    });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OverlapSphere);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
