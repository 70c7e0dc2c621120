/*
 * Runs a particle effect as a set of timers, with no single particle simulated. `Play` starts a
 * cycle and `Advance` moves `time_` on until a non-looping duration ends or `Stop` is called.
 * `EndEmission` then loads `aliveFor_` with one particle lifetime, which later steps count down
 * before `stopped` is invoked. Deactivation takes the effect off the service's list and resets its
 * state without invoking the hook.
 */
#include "platform/rendering/ParticleEffect.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/ServiceCount.h"
#include "platform/World.h"
#include "platform/rendering/RenderingService.h"

namespace peck {

void ParticleEffect::Play() {
  if (!IsActiveAndEnabled()) return;  // an effect on a switched-off object does not run
  playing_ = true;
  emitted_ = false;
  time_ = 0;
  aliveFor_ = 0;
}

void ParticleEffect::EndEmission() {
  playing_ = false;
  aliveFor_ = emitted_ ? startLifetime : 0;
}

void ParticleEffect::Stop(bool clear) {
  if (!playing_ && !clear) return;
  EndEmission();
  // Must follow `EndEmission`, which sets `aliveFor_` again. `emitted_` stays set, so the next
  // `Advance` still invokes `stopped` for an effect that had emitted.
  if (clear) Clear();
}

void ParticleEffect::Clear() { aliveFor_ = 0; }

void ParticleEffect::Advance(float deltaTime) {
  const float dt = deltaTime * simulationSpeed;
  if (playing_) {
    if (emission) emitted_ = true;
    time_ += dt;
    if (time_ >= duration) {
      if (loop && duration > 0) {
        // Drops whole cycles and keeps the remainder, even after a long step: with duration 2, a
        // time of 5 becomes 1.
        time_ -= duration * static_cast<float>(static_cast<int>(time_ / duration));
      } else {
        time_ = duration;
        EndEmission();
      }
    }
    return;
  }
  if (aliveFor_ <= 0 && !emitted_) return;
  aliveFor_ -= dt;
  if (aliveFor_ > 0) return;
  aliveFor_ = 0;
  // Reset so that the hook fires once per run and later steps return early.
  emitted_ = false;
  stopped.Invoke();
}

// Counted from the moment it is put on its object, once the service exists (it is not made early for it).
void ParticleEffect::OnAttach() { counted_ = CountInService(*this, &RenderingService::particleEffects); }
void ParticleEffect::OnDetach() { UncountInService(*this, &RenderingService::particleEffects, counted_); }

void ParticleEffect::OnActivate() {
  sceneObject().world().Service<RenderingService>().particleEffects.Add(this);
  if (playOnAwake) Play();
}

void ParticleEffect::OnDeactivate() {
  if (auto* service = sceneObject().world().FindService<RenderingService>()) service->particleEffects.Remove(this);
  playing_ = false;
  emitted_ = false;
  aliveFor_ = 0;
  time_ = 0;
}

PECK_COMPONENT(ParticleEffect) {
  type.Field("duration", &ParticleEffect::duration)
      .Field("loop", &ParticleEffect::loop)
      .Field("playOnAwake", &ParticleEffect::playOnAwake)
      .Field("startLifetime", &ParticleEffect::startLifetime)
      .Field("simulationSpeed", &ParticleEffect::simulationSpeed)
      .Field("emission", &ParticleEffect::emission)
      .Field("stopped", &ParticleEffect::stopped)
      .Operation("Play", &ParticleEffect::Play)
      .Operation("Stop", static_cast<void (ParticleEffect::*)()>(&ParticleEffect::Stop))
      .Operation("Clear", &ParticleEffect::Clear);
}

}  // namespace peck
