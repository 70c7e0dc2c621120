// One frame of the walking player on the locomotion test level: the rig as the set-up scene makes it,
// a peck at nothing every half second (the head turns round after each so the player walks back and
// forth on the ground), and the body's pooled sounds playing: a knock on the impact emitters every few
// frames and a following sound on the effect emitters, besides the landing sounds the walk makes.

#include <benchmark/benchmark.h>

#include <string>

#include "audio/SoundManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "platform/Transform.h"
#include "player/PlayerManager.h"
#include "player/PlayerMode.h"
#include "player/PlayerMovement.h"
#include "support/AllocCounter.h"
#include "support/Content.h"

namespace {

using namespace peck;

constexpr float kDt = 1.0f / 72;
constexpr int kPeckEvery = 36;
constexpr int kKnockSound = 6, kFollowSound = 7;

void BM_WalkingPlayerFrame(benchmark::State& state) {
  World world;
  if (!bench::LoadContent(state, world)) return;
  Debug::SetEnabled(false);
  ScriptedDriver& driver = Devices::Current().UseDriver<ScriptedDriver>();
  driver.next.head.position = {0, 1.6f, 0};
  if (!bench::LoadScene(state, world, "test/locomotion-level.yaml")) return;
  SceneObject* player = world.FindWithTag("player");
  PlayerMode* mode = player->GetComponent<PlayerMode>();
  PlayerMovement* move = player->GetComponent<PlayerMovement>();
  SoundManager* sound = player->transform().Find("Sounds")->sceneObject().GetComponent<SoundManager>();
  world.Frame(kDt);
  player->GetComponent<PlayerManager>()->ModeUpdate(PlayerManager::GameModes::Action);

  long frame = 0;
  float yaw = 0;
  std::int64_t steps = 0;
  auto step = [&] {
    ++frame;
    if (frame % kPeckEvery == 0) {
      mode->CallPeck();
      if (move->isForward) ++steps;
    } else if (frame % kPeckEvery == kPeckEvery / 2) {
      yaw = 180 - yaw;  // turn round between the pecks
      driver.next.head.rotation = Quaternion::Euler(0, yaw, 0);
    }
    if (frame % 4 == 0) sound->Play(kKnockSound, 0);
    if (frame % 8 == 0) sound->Play(kFollowSound, 0);
    world.Frame(kDt);
  };
  for (int i = 0; i < 4 * kPeckEvery; ++i) step();  // warm-up: pools and buffers reach their size

  steps = 0;
  std::int64_t frames = 0;
  {
    bench::AllocScope scope(state);
    for (auto _ : state) {
      scope.Frame(step);
      ++frames;
    }
  }
  state.counters["steps_per_frame"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(frames));
  if (frames > kPeckEvery && steps == 0) state.SkipWithError("the player never stepped");
  if (move->dead) state.SkipWithError("the player left the level");
  if (!sound->audios[kKnockSound].sourceOut.Get() || !sound->audios[kFollowSound].sourceOut.Get())
    state.SkipWithError("a pooled sound found no emitter");
}
BENCHMARK(BM_WalkingPlayerFrame);

}  // namespace

BENCHMARK_MAIN();
