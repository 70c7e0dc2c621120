// One frame of the peck-to-hit path: the scripted headset thrusts, the detector fires, the action modes
// read the aim sweep and deliver a hit to the target in focus. Frames alternate a thrust and a pull-back
// (which re-arms the detector), so every other frame carries a full peck and hit.

#include <benchmark/benchmark.h>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/physics/SphereCollider.h"
#include "player/GyroData.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/RayCaster.h"
#include "player/RayHit.h"
#include "support/AllocCounter.h"

namespace {

using namespace peck;

constexpr float kDt = 1.0f / 72;
constexpr int kPeckable = 14;

void BM_PeckToHitFrame(benchmark::State& state) {
  World world;
  Debug::SetEnabled(false);
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();

  world.BeginConstruction();
  SceneObject* root = SceneObject::Create("Player");
  PlayerMode* modes = root->AddComponent<PlayerMode>();
  SceneObject* head = SceneObject::Create("Head", root);
  head->transform().SetLocalPosition({0, 1.6f, 0});
  RayCaster* caster = head->AddComponent<RayCaster>();
  caster->locked = false;
  caster->isHighlight = true;
  caster->playMask = LayerMask::Of({kPeckable});
  caster->castRadius = 0.3f;
  modes->rayCaster = caster;
  GyroData* gyro = SceneObject::Create("PeckDetector", root)->AddComponent<GyroData>();
  gyro->cam = head;
  gyro->isHMDBypass = true;
  gyro->zTreshold = 0.06f;
  gyro->zTresholdHard = 0.15f;
  gyro->zeroTreshold = 0.02f;
  gyro->xTresholds = gyro->yTreshold = 0.05f;
  gyro->Call.AddCall(root, "PlayerMode", "CallPeck");
  gyro->CallHard.AddCall(root, "PlayerMode", "CallPeckHard");
  SceneObject* target = SceneObject::Create("Target");
  target->SetLayer(kPeckable);
  target->transform().SetPosition({0, 1.6f, 1.2f});
  target->AddComponent<SphereCollider>()->radius = 0.25f;
  RayHit* hit = target->AddComponent<RayHit>();
  std::int64_t hits = 0;
  hit->Hit.AddListener([&hits] { ++hits; });
  world.EndConstruction();

  bool thrust = false;
  auto frame = [&] {
    thrust = !thrust;
    driver.next.head.acceleration = {0, 0, thrust ? -7.2f : 7.2f};
    world.Frame(kDt);
  };
  for (int i = 0; i < 144; ++i) frame();  // warm-up: buffers reach their size

  hits = 0;
  std::int64_t frames = 0;
  {
    bench::AllocScope scope(state);
    for (auto _ : state) {
      frame();
      scope.CountFrame();
      ++frames;
    }
  }
  state.counters["hits_per_frame"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(frames));
  if (!caster->hasTarget || hits == 0) state.SkipWithError("the target was not in focus or never hit");
}
BENCHMARK(BM_PeckToHitFrame);

}  // namespace

BENCHMARK_MAIN();
