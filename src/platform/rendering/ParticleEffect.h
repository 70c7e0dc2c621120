#pragma once
// Particle effects as the game drives them: play, stop, emission on or off, and a duration.

#include "platform/Component.h"
#include "platform/Hook.h"

namespace peck {

/// An effect that emits for `duration` seconds (or until stopped when looping) and stays alive until its
/// last particles, which live `startLifetime` seconds, have died. Switching the object on plays it when
/// `playOnAwake` is set; switching it off stops and clears it. When an effect that played dies out by
/// itself or after Stop, `stopped` is invoked. Advanced by the rendering service in scaled time.
class ParticleEffect : public Component {
 public:
  float duration = 1;       ///< seconds of emission per cycle
  bool loop = false;        ///< emit again after each cycle until stopped
  bool playOnAwake = true;
  float startLifetime = 1;  ///< seconds a particle lives
  float simulationSpeed = 1;
  bool emission = true;     ///< emission module on; off plays without emitting
  Hook stopped;             ///< invoked when a played effect has no particles left

  /// Starts (or restarts) from time 0.
  void Play();
  /// Stops emitting; particles already out live on.
  void Stop() { Stop(false); }
  /// Stops emitting; `clear` also removes the particles at once.
  void Stop(bool clear);
  /// Removes every particle.
  void Clear();
  void SetEmission(bool on) { emission = on; }

  /// Between Play and the end of emission (Stop, or the end of a non-looping duration).
  bool IsPlaying() const { return playing_; }
  /// Emitting now: playing with emission on.
  bool IsEmitting() const { return playing_ && emission; }
  /// Playing, or particles still alive.
  bool IsAlive() const { return playing_ || aliveFor_ > 0; }
  /// Seconds into the current cycle.
  float time() const { return time_; }

  /// One step of `deltaTime` scaled seconds (the rendering service calls it).
  void Advance(float deltaTime);

  void OnAttach() override;
  void OnDetach() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool counted_ = false;  // counted in its service's list, which keeps room for it
  void EndEmission();
  bool playing_ = false;
  bool emitted_ = false;  // emission ran since Play, so particles may be alive
  float time_ = 0;
  float aliveFor_ = 0;    // seconds the last particles still live after emission ended
};

}  // namespace peck
