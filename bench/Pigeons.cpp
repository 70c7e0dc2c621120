// Cost of a frame of a level full of pigeons: brains, bodies and their states, navigation agents, sensor
// volumes and physics (tumbling pigeons), with the match running and bread put out once a second.
//
// The level is a square of ground sized for about one pigeon per 40 m² (at least 60 m across) with eight
// way-point loops, the pigeon template from its pool, the bread template, droppings and crumbs pools and the
// player's rig in a corner. Each benchmark runs 30 simulated seconds before it measures, so that the
// pigeons are spread over their states (idling, wandering, roaming, seeking, eating, fighting, tumbling).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/AI_Pigeon.h"
#include "common/ObjectPooler.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace peck {
namespace {

constexpr float kFrame = 1.0f / 72;

std::string Num(float v) { return std::to_string(v); }

// Scene text of a square level `size` metres across with eight square way-point loops.
std::string LevelText(int pigeons, float size) {
  const float h = size / 2;
  std::string s = "objects:\n";
  s += "  - template: SoundPooler\n";
  s += "  - {name: Scripts, components: {GenericScripts: {}}}\n";
  s += "  - name: Level\n    components:\n      NavigationSurface: {agentRadius: 0.3, agentHeight: 0.6, agentClimb: 0.2, "
       "cellSize: 0.3, layerMask: [Ground]}\n";
  s += "  - name: Ground\n    layer: Ground\n    transform: {position: [0, -0.5, 0]}\n    components:\n"
       "      BoxCollider: {size: [" + Num(size) + ", 1, " + Num(size) + "]}\n";
  s += "  - name: Paths\n    id: paths\n    components:\n      AI_PathManager:\n        paths:\n";
  for (int l = 0; l < 8; ++l) {
    s += "          - wayPoints: [";
    for (int k = 0; k < 4; ++k) s += std::string(k ? ", " : "") + "paths/L" + std::to_string(l) + "P" + std::to_string(k);
    s += "]\n";
  }
  s += "    children:\n";
  for (int l = 0; l < 8; ++l) {
    const float cx = -h * 0.6f + static_cast<float>(l % 4) * h * 0.4f, cz = l < 4 ? -h * 0.4f : h * 0.4f;
    const float r = std::min(8.0f, h * 0.15f);
    const float corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    for (int k = 0; k < 4; ++k)
      s += "      - {name: L" + std::to_string(l) + "P" + std::to_string(k) + ", transform: {position: [" +
           Num(cx + corners[k][0]) + ", 0, " + Num(cz + corners[k][1]) + "]}}\n";
  }
  s += "  - template: PlayerRig\n    id: player\n    transform: {position: [" + Num(-h + 2) + ", 0, " + Num(-h + 2) + "]}\n";
  s += "  - {name: Match, components: {MatchManager: {isFinal: true, isTimeMode: false}}}\n";
  s += "  - name: Pools\n    components:\n      ObjectPooler:\n        poolItems:\n";
  s += "          - {poolObject: {template: bread}, amount: " + std::to_string(std::max(8, pigeons / 10)) + "}\n";
  s += "          - {poolObject: {template: Pigeon}, amount: " + std::to_string(pigeons) + "}\n";
  for (int i = 2; i < 8; ++i) s += "          - {amount: 0}\n";
  s += "          - {poolObject: {template: PigeonDropping}, amount: " + std::to_string(pigeons) + "}\n";
  s += "          - {poolObject: {template: PigeonCrumb}, amount: " + std::to_string(pigeons) + "}\n";
  return s;
}

struct PigeonLevel {
  World world{3};
  ObjectPooler* pooler = nullptr;
  float half = 0;
  long frame = 0;
  bool ok = false;

  explicit PigeonLevel(int pigeons) {
    std::string error;
    if (!bench::LoadContent(world, error)) {
      Debug::LogError(error);
      return;
    }
    Devices::Current().UseDriver<ScriptedDriver>().next.head.position = {0, 1.6f, 0};
    const float size = std::max(60.0f, std::sqrt(40.0f * static_cast<float>(pigeons)));
    half = size / 2;
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult result = loader.LoadText(LevelText(pigeons, size), "pigeons.yaml");
    if (!result) {
      Debug::LogError(result.error);
      return;
    }
    world.Frame(kFrame);  // the pools fill, the surface bakes
    pooler = ObjectPooler::Instance();
    MatchManager::Instance()->matchRunning = true;
    ObjectPoolItem& pool = pooler->poolItems[1];
    RandomGenerator where(5);
    for (int i = 0; i < pigeons; ++i) {
      SceneObject* o = pooler->GetPooledObject(pool);
      AI_Pigeon* p = o->GetComponent<AI_Pigeon>();
      p->isEgg = false;
      p->state = AI_Pigeon::AIState::Idle;
      o->transform().SetPositionAndRotation({where.Range(-half + 2, half - 2), 0, where.Range(-half + 2, half - 2)},
                                            Quaternion::Euler(0, where.Range(0.0f, 360.0f), 0));
      o->SetActive(true);
    }
    ok = true;
  }

  // One frame; once a second a piece of bread is put out where a free copy is left.
  void Step() {
    if (++frame % 72 == 0) {
      ObjectPoolItem& bread = pooler->poolItems[0];
      for (const Ref<SceneObject>& r : bread.pooledObjects)
        if (r && !r->ActiveInHierarchy()) {
          SceneObject* o = pooler->GetPooledObject(bread);
          RandomGenerator& g = Random::Generator();
          o->transform().SetPosition({g.Range(-half + 3, half - 3), 0.3f, g.Range(-half + 3, half - 3)});
          o->SetActive(true);
          break;
        }
    }
    world.Frame(kFrame);
  }
};

void BM_PigeonFrame(benchmark::State& state) {
  const int pigeons = static_cast<int>(state.range(0));
  PigeonLevel level(pigeons);
  if (!level.ok) {
    state.SkipWithError("level did not load");
    return;
  }
  for (int i = 0; i < 30 * 72; ++i) level.Step();  // thirty seconds: states spread, pools and buffers grown
  {
    bench::AllocScope allocs(state);
    for (auto _ : state) allocs.Frame([&] { level.Step(); });
  }
  int tumbling = 0, walking = 0;
  for (const Ref<SceneObject>& r : level.pooler->poolItems[1].activeObjects) {
    const AI_Pigeon* p = r ? r->GetComponent<AI_Pigeon>() : nullptr;
    if (!p) continue;
    tumbling += p->state == AI_Pigeon::AIState::Hit;
    walking += p->agent && p->agent->IsActiveAndEnabled();
  }
  state.counters["pigeons"] = pigeons;
  state.counters["walking"] = walking;
  state.counters["tumbling"] = tumbling;
  state.counters["us_per_pigeon"] =
      benchmark::Counter(static_cast<double>(pigeons), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_PigeonFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
