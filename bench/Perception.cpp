// Cost of what the enemies know per frame, on the enemies' test level: sensor volumes that 100 moving
// objects cross in and out of every frame, and 100 sight-cone checks of what the sensors list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AI_Methods.h"
#include "ai/AI_Target.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace peck {
namespace {

constexpr float kFrame = 0.02f;  // one physics step per frame
constexpr int kMovers = 100;

// The test level, four more sensor volumes in a row beside its zone, and 100 pigeon-like kinematic balls
// that sweep back and forth across the row, so that every frame some enter and some leave a volume.
struct PerceptionLevel {
  World world;
  std::vector<SceneObject*> movers;
  std::vector<AI_Target*> sensors;
  bool ok = false;

  PerceptionLevel() {
    std::string error;
    if (!bench::LoadContent(world, error)) {
      Debug::LogError(error);
      return;
    }
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult result = loader.LoadFile(PECK_CONTENT_DIR "/test/ai-level.yaml");
    if (!result) {
      Debug::LogError(result.error);
      return;
    }
    const int sensorLayer = world.LayerIndex("Sensor");
    const int pigeonLayer = world.LayerIndex("Pigeon");
    sensors.push_back(world.Find("Zone")->GetComponent<AI_Target>());
    for (int i = 0; i < 4; ++i) {
      SceneObject* zone = SceneObject::Create("Zone" + std::to_string(i));
      zone->SetLayer(sensorLayer);
      zone->transform().SetPosition({-14.0f + 7.0f * static_cast<float>(i < 2 ? i : i + 1), 1.5f, -16});
      auto* box = zone->AddComponent<BoxCollider>();
      box->size = {6, 3, 6};
      box->isTrigger = true;
      auto* sensor = zone->AddComponent<AI_Target>();
      sensor->targetElements = sensors.front()->targetElements;
      sensors.push_back(sensor);
    }
    for (int i = 0; i < kMovers; ++i) {
      SceneObject* o = SceneObject::Create("Mover" + std::to_string(i));
      o->SetTag("pigeon");
      o->SetLayer(pigeonLayer);
      o->AddComponent<Rigidbody>()->isKinematic = true;
      o->AddComponent<SphereCollider>()->radius = 0.3f;
      movers.push_back(o);
    }
    Place(0);
    world.Frame(kFrame);
    ok = true;
  }

  // Each mover sweeps along x over the row of volumes at its own phase, on its own lane in z.
  void Place(long frame) {
    for (int i = 0; i < kMovers; ++i) {
      const float phase = static_cast<float>(frame) * 0.05f + static_cast<float>(i) * 0.37f;
      const float lane = -18.5f + 5.0f * static_cast<float>(i % 10) / 9.0f;
      movers[static_cast<std::size_t>(i)]->transform().SetPosition({18 * std::sin(phase), 0.5f, lane});
    }
  }
};

void BM_SensorVolumesWithMovers(benchmark::State& state) {
  PerceptionLevel level;
  if (!level.ok) {
    state.SkipWithError("the enemies' test level did not load");
    return;
  }
  long frame = 1;
  std::size_t listed = 0;
  auto step = [&] {
    level.Place(frame++);
    level.world.Frame(kFrame);
  };
  for (int i = 0; i < 400; ++i) step();  // warm-up: every mover has crossed every volume
  bench::AllocScope allocs(state);
  for (auto _ : state) {
    allocs.Frame(step);
    for (AI_Target* s : level.sensors) listed += s->targetElements[1].elements.size();
  }
  state.counters["listed_per_frame"] =
      benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SensorVolumesWithMovers)->Unit(benchmark::kMicrosecond);

// 100 viewers around the zone, each checking its cone against one object the zone's sensor lists, plus the
// nearest-object choice a brain makes from the same list. The movers stand still (their sensing is measured
// above); the viewers turn a little every frame.
void BM_SightConeChecks(benchmark::State& state) {
  PerceptionLevel level;
  if (!level.ok) {
    state.SkipWithError("the enemies' test level did not load");
    return;
  }
  for (long f = 1; f < 200; ++f) {
    level.Place(f);
    level.world.Frame(kFrame);
  }
  const std::vector<Ref<SceneObject>>& listed = level.sensors.front()->targetElements[1].elements;
  if (listed.empty()) {
    state.SkipWithError("the zone lists nothing");
    return;
  }
  std::vector<SceneObject*> viewers;
  for (int i = 0; i < 100; ++i) {
    SceneObject* v = SceneObject::Create("Viewer");
    const float a = static_cast<float>(i) * 0.0628f;
    v->transform().SetPosition({10 * std::cos(a), 0.3f, -16 + 10 * std::sin(a)});
    viewers.push_back(v);
  }
  long frame = 0;
  long seen = 0;
  auto step = [&] {
    ++frame;
    for (std::size_t i = 0; i < viewers.size(); ++i) {
      SceneObject* viewer = viewers[i];
      viewer->transform().SetRotation(Quaternion::Euler(0, static_cast<float>((frame * 3 + static_cast<long>(i) * 37) % 360), 0));
      SceneObject* target = listed[i % listed.size()].Get();
      seen += AI_Methods::ConeVisibility(target, 120, viewer);
      benchmark::DoNotOptimize(AI_Methods::GetNearestObject(viewer->transform().Position(), listed, 12));
    }
  };
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame(step);
  state.counters["listed"] = static_cast<double>(listed.size());
  state.counters["seen_per_frame"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SightConeChecks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
