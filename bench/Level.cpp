// Frames of a real level in play, the way a player meets it: the level's scene file loaded as the runner
// loads it, the bot playing through the start of the match, the grandma throwing, pigeons eating the bread
// and fighting, sounds playing. Each frame is timed by itself, so that the counters show the median and
// the 99th-percentile frame, not only the mean.
//
// The level's own pigeons are joined by grown pigeons from its pigeon pool (pool position 1), spread over
// the lawn, so that the same level runs with 10, 30, 100 and 1,000 pigeons; the pool keeps four spare
// copies for the grandma's eggs. The match clock is set far ahead, so that the measured frames are all
// frames of the match. The last run reports `k`, the exponent of frame time against pigeon count fitted
// over the runs before it (median frame times), and `k_100_1000` between the two largest counts.
//
//   build/bench_Level
//   taskset -c 3 build/bench_Level --benchmark_filter='BM_LevelFrame/1000/'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ai/AI_Pigeon.h"
#include "audio/SoundPooler.h"
#include "common/ObjectPooler.h"
#include "match/LevelKnowledge.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/BotDriver.h"
#include "platform/devices/Devices.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;
constexpr int kSparePigeons = 4;
constexpr int kWarmUp = 20;

// The lawn of the first level inside its fence, x -15..15, z -12..18, kept a metre and a half off it.
constexpr float kMinX = -13.5f, kMaxX = 13.5f, kMinZ = -10.5f, kMaxZ = 16.5f;

struct LevelRun {
  World world{7};
  std::string error;

  bool Load(const std::string& scene) {
    Debug::SetEnabled(false);
    Preferences::SetDefaultFile("/dev/null");
    SceneManager::SetDefaultContentFolder(PECK_CONTENT_DIR);
    if (!bench::LoadContent(world, error))
      return false;
    SceneManager& scenes = world.Service<SceneManager>();
    if (!scenes.LoadSceneList(error)) return false;
    world.Service<Devices>().UseDriver<BotDriver>(7);
    if (SceneLoadResult result = scenes.LoadScene(scene); !result) {
      error = result.error;
      return false;
    }
    return true;
  }

  // Plays until the bot has started the match (the level reloads itself through the loader first).
  bool PlayIntoMatch() {
    for (int i = 0; i < 72 * 60; ++i) {
      world.Frame(kDt);
      MatchManager* match = MatchManager::Instance();
      if (match && match->matchRunning) return true;
    }
    error = "the match did not start within a minute";
    return false;
  }

  // Keeps the match going for far longer than any measurement.
  static void HoldTheClock() {
    MatchManager* match = MatchManager::Instance();
    LevelKnowledge* know = match ? match->know.Get() : nullptr;
    if (!know) return;
    for (LevelKnowledge::Players& record : know->players) {
      record.time = record.maxTime = 72 * 3600 * record.timeStep;
      record.floatTime = static_cast<float>(record.time);
    }
  }

  // Grows pool `position` to own at least `size` copies and to keep them when they come back.
  bool Reserve(ObjectPooler& pooler, std::size_t position, int size) {
    ObjectPoolItem& pool = pooler.poolItems[position];
    while (static_cast<int>(pool.pooledObjects.size()) < size)
      if (!pooler.InstantiateSingle(pool)) {
        error = "pool " + std::to_string(position) + " has no template";
        return false;
      }
    pool.amount = std::max(pool.amount, static_cast<int>(pool.pooledObjects.size()));
    return true;
  }

  // Tops the active grown pigeons up to `count`, from the level's pigeon pool grown to hold them.
  bool SpawnPigeons(int count) {
    ObjectPooler* pooler = ObjectPooler::Instance();
    if (!pooler || pooler->poolItems.size() < 2) {
      error = "the level has no pigeon pool";
      return false;
    }
    // Bread outlasts a level's usual match when the clock is held (it piles up at about one piece every
    // five seconds, faster than the pigeons eat it, and the longest run plays six and a half minutes),
    // and droppings and crumbs come with the pigeons: those pools are made large enough up front, as a
    // level built for that many would be, so that the measured frames show the frame's own work and not
    // pools growing and shrinking back.
    if (!Reserve(*pooler, 1, count + kSparePigeons) || !Reserve(*pooler, 0, 128)) return false;
    for (std::size_t p : {8u, 9u})
      if (p < pooler->poolItems.size() && !Reserve(*pooler, p, std::max(16, count))) return false;
    ObjectPoolItem& pool = pooler->poolItems[1];
    int active = 0;
    for (const Ref<SceneObject>& r : pool.activeObjects)
      if (r && r->ActiveInHierarchy()) ++active;
    RandomGenerator where(11);
    for (; active < count; ++active) {
      SceneObject* o = pooler->GetPooledObject(pool);
      AI_Pigeon* p = o ? o->GetComponent<AI_Pigeon>() : nullptr;
      if (!p) {
        error = "the pigeon pool handed out no pigeon";
        return false;
      }
      p->isEgg = false;
      p->state = AI_Pigeon::AIState::Idle;
      o->transform().SetPositionAndRotation({where.Range(kMinX, kMaxX), 0, where.Range(kMinZ, kMaxZ)},
                                            Quaternion::Euler(0, where.Range(0.0f, 360.0f), 0));
      o->SetActive(true);
    }
    return true;
  }

  int ActivePigeons() const {
    ObjectPooler* pooler = ObjectPooler::Instance();
    int n = 0;
    if (pooler && pooler->poolItems.size() > 1)
      for (const Ref<SceneObject>& r : pooler->poolItems[1].activeObjects) n += r && r->ActiveInHierarchy();
    return n;
  }
};

double Percentile(std::vector<double>& v, double q) {
  const std::size_t at = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

// Median frame times of the runs so far, by pigeon count.
std::map<int, double>& Medians() {
  static std::map<int, double> medians;
  return medians;
}

// Least-squares slope of log(time) over log(count).
double Exponent(const std::map<int, double>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(points.size());
  for (const auto& [count, ms] : points) {
    const double x = std::log(count), y = std::log(ms);
    sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void BM_LevelFrame(benchmark::State& state) {
  const int pigeons = static_cast<int>(state.range(0));
  LevelRun run;
  if (!run.Load(PECK_CONTENT_DIR "/scenes/Level01.yaml") || !run.PlayIntoMatch() || !run.SpawnPigeons(pigeons)) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  LevelRun::HoldTheClock();
  // Play before measuring (the second argument, in seconds): the pigeons spread over their states, and
  // pools and buffers reach their size. Twenty seconds puts the measured frames where a match is; the
  // sound pool only reaches its largest burst of sounds (a peck into a crowd) after a few minutes.
  const int warmUpSeconds = static_cast<int>(state.range(1));
  for (int i = 0; i < 72 * warmUpSeconds; ++i) run.world.Frame(kDt);

  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  {
    bench::AllocScope allocs(state);
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      allocs.Frame([&] { run.world.Frame(kDt); });
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(seconds);
      ms.push_back(seconds * 1e3);
    }
  }
  state.counters["pigeons_active"] = run.ActivePigeons();
  state.counters["touching_pairs"] = PhysicsWorld::Of(run.world).PairCount();
  if (const SoundPooler* sounds = SoundPooler::Instance()) {
    std::size_t emitters = 0;
    for (const auto& type : sounds->emitters) emitters += type.sources.size();
    state.counters["sound_emitters"] = static_cast<double>(emitters);
  }
  if (ObjectPooler* pooler = ObjectPooler::Instance())
    state.counters["bread_out"] = static_cast<double>(pooler->poolItems[0].activeObjects.size());
  state.counters["match_running"] = MatchManager::Instance() && MatchManager::Instance()->matchRunning;
  if (ms.empty()) return;
  const double median = Percentile(ms, 0.5);
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["frames"] = static_cast<double>(ms.size());
  if (warmUpSeconds != kWarmUp) return;
  std::map<int, double>& medians = Medians();
  medians[pigeons] = median;
  if (medians.size() >= 3 && pigeons == medians.rbegin()->first) {
    std::map<int, double> scaling;
    for (int n : {10, 100, 1000})
      if (medians.count(n)) scaling[n] = medians[n];
    if (scaling.size() == 3) {
      state.counters["k"] = Exponent(scaling);
      state.counters["k_100_1000"] = std::log(scaling[1000] / scaling[100]) / std::log(10.0);
    }
  }
}

// The level as played (30 pigeons) over 10,800 frames (two and a half minutes), once after twenty seconds
// of play and once after four minutes; then 10, 100 and 1,000 pigeons for the scaling, over fewer frames
// at the larger counts.
BENCHMARK(BM_LevelFrame)->Args({30, kWarmUp})->Iterations(10800)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->Args({30, 240})->Iterations(10800)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->Args({10, kWarmUp})->Iterations(10800)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->Args({100, kWarmUp})->Iterations(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->Args({1000, kWarmUp})->Iterations(1500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
