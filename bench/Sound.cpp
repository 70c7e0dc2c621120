// Frame cost of pooled sounds: many owners playing numbered pooled sounds every few frames, half of them
// followed by their emitter, some too far from the player and culled.
#include <benchmark/benchmark.h>

#include "audio/SoundManager.h"
#include "audio/SoundPoolElement.h"
#include "audio/SoundPooler.h"
#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "player/PlayerManager.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

constexpr float kDt = 1.0f / 72;
constexpr int kTypes = 4;

/// Walks in a circle and plays its sound every `period` frames.
class Chirper : public Component {
 public:
  Ref<SoundManager> sound;
  int period = 8;
  int phase = 0;
  float radius = 5;
  void OnFrame() override {
    angle_ += Time::DeltaTime();
    transform().SetPosition({radius * Mathf::Cos(angle_), 0, radius * Mathf::Sin(angle_)});
    if (++phase_ % period == phase) sound->PlaySimple(0);
  }

 private:
  float angle_ = 0;
  int phase_ = 0;
};

void BM_PooledSoundsPlaying(benchmark::State& state) {
  Debug::SetEnabled(false);  // as in a normal run: the game switches its log output off at start-up
  World world;
  const auto owners = static_cast<int>(state.range(0));
  AudioClip clip;
  clip.name = "chirp";
  clip.length = 0.25f;
  AudioMixerGroup groups[kTypes];

  SceneObject::Create("player")->AddComponent<PlayerManager>();
  SceneObject* emitterTemplate = SceneObject::Create("Emitter");
  emitterTemplate->AddComponent<AudioSource>();
  emitterTemplate->AddComponent<SoundPoolElement>();
  world.MarkTemplate(*emitterTemplate);
  auto* pooler = SceneObject::Create("SoundPooler")->AddComponent<SoundPooler>();
  pooler->sourcePrefab = emitterTemplate;
  pooler->maxDistanceMultiplicator = 4;
  for (int t = 0; t < kTypes; ++t) {
    groups[t].name = "group" + std::to_string(t);
    pooler->emitters.push_back(AudioEmitter{"type", &groups[t], 8});
  }

  for (int i = 0; i < owners; ++i) {
    SceneObject* owner = SceneObject::Create("owner");
    auto* set = owner->AddComponent<SoundManager>();
    AudioElement e;
    e.usePooler = true;
    e.poolerId = i % kTypes;
    e.follow = i % 2 == 0;
    e.size = 3;
    e.position = owner;
    e.clips = {&clip};
    e.randomizePitch = true;
    e.pitchRange = 0.2f;
    set->audios.push_back(e);
    auto* chirper = owner->AddComponent<Chirper>();
    chirper->sound = set;
    chirper->phase = i % chirper->period;
    chirper->radius = i % 5 == 4 ? 20.0f : 5.0f;  // every fifth owner is beyond the cut-off of 12
  }

  for (int i = 0; i < 300; ++i) world.Frame(kDt);  // warm-up: emitters, growth to the level's need, routine pool
  std::size_t emitters = 0;
  for (const AudioEmitter& type : pooler->emitters) emitters += type.sources.size();
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame([&] { world.Frame(kDt); });
  state.counters["emitters"] = static_cast<double>(emitters);
  state.counters["plays_per_frame"] = static_cast<double>(owners) / 8.0;
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PooledSoundsPlaying)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
