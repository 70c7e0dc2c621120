// One frame of the environment test level: the player riding the lift back and forth, the comet dropped
// again every three seconds so that it keeps leaving cloud puffs that shrink away into their pool, the
// head's lens flare sweeping toward the light, and a value graph of 128 samples scrolling.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "common/ObjectPooler.h"
#include "devtools/DebugGraphLine.h"
#include "environment/MovingPlatform.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/LineRenderer.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/Camera6DOF.h"
#include "player/PlayerManager.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace {

using namespace peck;

constexpr float kDt = 1.0f / 72;
constexpr int kDropEvery = 3 * 72;

void BM_EnvironmentFrame(benchmark::State& state) {
  World world;
  if (!bench::LoadContent(state, world)) return;
  Debug::SetEnabled(false);
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  driver.next.head.position = {0, 1.6f, 0};
  if (!bench::LoadScene(state, world, "test/environment-level.yaml")) return;
  SceneObject* player = world.FindWithTag("player");
  SceneObject* comet = world.Find("Comet");
  Rigidbody* cometBody = comet->GetComponent<Rigidbody>();
  MovingPlatform* lift = world.Find("Lift")->GetComponent<MovingPlatform>();
  SceneObject* graphObject = SceneObject::Create("Graph");
  graphObject->SetActive(false);
  auto* line = graphObject->AddComponent<LineRenderer>();
  auto* graph = graphObject->AddComponent<DebugGraphLine>();
  graph->pointsLenght = 128;
  graph->horizontalSpacing = 0.01f;
  graph->rend = line;
  graphObject->SetActive(true);
  world.Frame(kDt);
  player->GetComponent<PlayerManager>()->ModeUpdate(PlayerManager::GameModes::Action);
  Camera6DOF* rig = Camera6DOF::Instance();
  rig->UnParent();
  const Vector3 onDeck = lift->transform().Position() + Vector3(0, 0.25f, 0);
  player->transform().SetPosition(onDeck);
  rig->transform().SetPosition(onDeck);

  long frame = 0;
  auto step = [&] {
    ++frame;
    if (frame % kDropEvery == 0) {
      comet->transform().SetPosition({-5, 30, 25});
      cometBody->velocity = Vector3::Zero();
    }
    graph->drawValue = std::sin(static_cast<float>(frame) * 0.1f);
    world.Frame(kDt);
  };
  for (int i = 0; i < 3 * kDropEvery; ++i) step();  // warm-up: pools, routines and buffers reach their size

  std::int64_t frames = 0;
  {
    bench::AllocScope scope(state);
    for (auto _ : state) {
      scope.Frame(step);
      ++frames;
    }
  }
  ObjectPoolItem& clouds = ObjectPooler::Instance()->poolItems[5];
  state.counters["clouds_out"] = benchmark::Counter(static_cast<double>(clouds.activeObjects.size()));
  if (clouds.pooledObjects.empty()) state.SkipWithError("no cloud pool");
}
BENCHMARK(BM_EnvironmentFrame);

}  // namespace

BENCHMARK_MAIN();
