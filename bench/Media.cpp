// Frame cost of the media services: animators changing state, clip players, sounding sources with
// one-shots through a mixer group, trails and particle effects, and per-frame material writes.
#include <benchmark/benchmark.h>

#include "platform/Component.h"
#include "platform/World.h"
#include "platform/animation/AnimationService.h"
#include "platform/audio/AudioService.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/ParticleEffect.h"
#include "platform/rendering/TrailRenderer.h"
#include "support/AllocCounter.h"

namespace peck {
namespace {

// What game components do each frame: trigger animations, query states, play sounds, flash materials.
class Driver : public Component {
 public:
  // BM_MediaFrame sets all five pointers before the first world.Frame; OnFrame uses them without a
  // null check.
  Animator* anim = nullptr;
  ClipPlayer* player = nullptr;
  AudioSource* source = nullptr;
  Renderer* renderer = nullptr;
  const AudioClip* shot = nullptr;
  int frame = 0;
  void OnFrame() override {
    ++frame;
    // Every trigger is cleared before the next is set, so one left unconsumed can't compete with
    // it. The two alternate: "walk" at frames 30 and 90, "scritch" at 60 and 120.
    if (frame % 30 == 0) {
      for (const auto& p : anim->parameters())
        if (p.type == AnimatorControllerParameterType::Trigger) anim->ResetTrigger(p.name);
      anim->SetTrigger(frame % 60 == 0 ? "scritch" : "walk");
    }
    // The clip lasts 0.3 s, about 22 frames at 1/72 s, so it starts again soon after it ends,
    // except during Scritch.
    if (!anim->IsInState("Scritch") && !player->IsPlaying()) player->Play("pop");
    if (!source->IsPlaying()) source->Play();
    if (frame % 20 == 0) source->PlayOneShot(shot, 0.5f);
    // Steps through 0, 0.1 up to 0.9 and wraps, so each write differs from the one before.
    renderer->materials()[0]->SetFloat("_flashfactor", static_cast<float>(frame % 10) / 10);
  }
};

void BM_MediaFrame(benchmark::State& state) {
  World world;
  AnimatorController controller;
  controller.AddParameter("walk", AnimatorControllerParameterType::Trigger);
  controller.AddParameter("scritch", AnimatorControllerParameterType::Trigger);
  controller.AddState("Idle");
  controller.AddState("Walk", 0.4f, "Idle");
  controller.AddState("Scritch", 0.7f, "Idle");
  controller.AddTransition("", "Walk", {controller.When("walk")});
  controller.AddTransition("", "Scritch", {controller.When("scritch")});
  AnimationClip pop("pop", 0.3f);
  AudioClip coo("coo", 0.4f, 330), click("click", 0.05f, 2000);
  AudioMixer mixer;
  mixer.AddGroup("Master");
  // The sources play into this child group, while the pitch that changes per frame is exposed on
  // its parent.
  mixer.AddGroup("Effects", "Master");
  mixer.Expose("_masterPitch", "Master", AudioMixerTarget::Pitch);
  Material material("peck/pigeon");

  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    SceneObject* o = SceneObject::Create("pigeon");
    auto* d = o->AddComponent<Driver>();
    d->anim = o->AddComponent<Animator>();
    d->anim->controller = &controller;
    d->player = o->AddComponent<ClipPlayer>();
    d->player->clips.push_back(&pop);
    d->source = o->AddComponent<AudioSource>();
    d->source->clip = &coo;
    d->source->outputAudioMixerGroup = mixer.FindGroup("Effects");
    d->shot = &click;
    d->renderer = o->AddComponent<MeshRenderer>();
    d->renderer->SetSharedMaterial(&material);
    o->AddComponent<TrailRenderer>()->time = 0.5f;
    o->AddComponent<ParticleEffect>()->loop = true;
    o->transform().SetPosition({static_cast<float>(i), 0, 0});
  }
  float x = 0;
  auto frame = [&] {
    x += 0.05f;
    // Every root goes to the same advancing x, replacing the spread set at creation; this steady
    // motion gives the trails something to draw.
    for (SceneObject* r : world.Roots()) r->transform().SetPosition({x, 0, 0});
    // The pitch follows the fractional part of x: 1.025 at x = 1.25. It climbs from 1 towards 1.1
    // and drops back about every 20 frames.
    mixer.SetFloat("_masterPitch", 1 + 0.1f * (x - static_cast<float>(static_cast<int>(x))));
    world.Frame(1.0f / 72);
  };
  for (int i = 0; i < 200; ++i) frame();  // warm-up: trails fill, lists and voice buffers reach their size
  // Created after the warm-up so that first-time buffer growth stays out of the allocation count.
  bench::AllocScope allocs(state);
  for (auto _ : state) allocs.Frame(frame);
  // One item is one object for one frame, so the reported rate can be compared across object
  // counts.
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_MediaFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace peck

BENCHMARK_MAIN();
