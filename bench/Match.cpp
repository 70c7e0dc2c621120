// Cost of a match frame in which twenty pieces of bread are being eaten: every piece takes a bite each frame
// (the player's and a pigeon's bites in turn), so pieces shrink, scatter crumbs, book points on the running
// match, are eaten up and go back to the pool, and are handed out again at once; the match clock ticks in
// real time, and the player's rig with its HUD shows the points. The level's bread pool holds 24 pieces,
// enough for the twenty out and those whose last crumbs are still playing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/ObjectPooler.h"
#include "match/Bread.h"
#include "match/Item.h"
#include "match/LevelKnowledge.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/RayHit.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace peck {
namespace {

constexpr const char* kLevel = R"(objects:
  - name: GenericScripts
    components: {GenericScripts: {}}
  - template: bread-pool
    components:
      ObjectPooler:
        poolItems: [{poolObject: {template: bread}, amount: 24, shouldExpand: true}]
  - name: Ground
    layer: Ground
    transform: {position: [0, -0.5, 0]}
    components: {BoxCollider: {size: [40, 1, 40]}}
  - template: SoundPooler
  - template: PlayerRig
    id: player
  - name: Pigeon
    tag: pigeon
  - name: Match
    id: match
    components:
      LevelKnowledge: {}
      MatchManager: {know: match, saveRegister: BenchMatch, matchTarget: 100, startTime: 100000}
)";

void BM_MatchFrameEatingBread(benchmark::State& state) {
  World world;
  world.Service<Preferences>().Open("/dev/null");
  if (!bench::LoadContent(state, world)) return;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult loaded = loader.LoadText(kLevel, "bench-match.yaml");
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  world.Frame(1.0f / 72);
  Debug::SetEnabled(false);
  ObjectPooler* pooler = ObjectPooler::Instance();
  ObjectPoolItem& pool = pooler->poolItems.at(0);
  SceneObject* player = world.Find("Player");
  SceneObject* pigeon = world.Find("Pigeon");
  MatchManager::Instance()->StartArcade();

  constexpr int kPieces = 20;
  // Held by reference: a pool that had to grow destroys its extra copies as they come back.
  std::vector<Ref<Bread>> pieces(kPieces);
  auto handOut = [&](int i) {
    SceneObject* go = pooler->GetPooledObject(pool);
    go->transform().SetPosition({static_cast<float>(i % 5) - 2, 0.07f, static_cast<float>(i / 5) - 2});
    go->SetActive(true);
    pieces[i] = go->GetComponent<Bread>();
  };
  for (int i = 0; i < kPieces; ++i) handOut(i);
  long frame = 0;
  long bites = 0;
  auto step = [&] {
    // Pieces eaten up and back in the pool are thrown in again. The pool may hand a slot the object another
    // slot has just given back, so the empty slots are listed before any is refilled.
    int empty[kPieces];
    int emptyCount = 0;
    for (int i = 0; i < kPieces; ++i)
      if (!pieces[i] || !pieces[i]->sceneObject().ActiveSelf()) empty[emptyCount++] = i;
    for (int e = 0; e < emptyCount; ++e) handOut(empty[e]);
    for (int i = 0; i < kPieces; ++i) {
      Bread* bread = pieces[i].Get();
      if (bread->item->hp == 0) continue;  // its last crumbs are playing
      RayHit* hit = bread->rayHit.Get();
      hit->SetRayHit((i + frame) % 2 ? player : pigeon, RaycastHit{}, 1, false, true, 1, true);
      hit->Hit.Invoke();
      ++bites;
    }
    world.Frame(1.0f / 72);
    ++frame;
  };
  // Warm-up: forty seconds, every piece eaten and thrown in many times, so that the pool and the routines
  // have grown to what the frame needs.
  for (int i = 0; i < 2880; ++i) step();
  LevelKnowledge::Players& record = LevelKnowledge::Instance()->players.at(0);
  const int scoreBefore = record.score;
  const long framesBefore = frame;
  {
    bench::AllocScope allocs(state);
    for (auto _ : state) allocs.Frame(step);
  }
  state.counters["bites_per_frame"] = static_cast<double>(bites) / static_cast<double>(frame);
  state.counters["points_per_frame"] =
      static_cast<double>(record.score - scoreBefore) / static_cast<double>(frame - framesBefore);
}

BENCHMARK(BM_MatchFrameEatingBread)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
