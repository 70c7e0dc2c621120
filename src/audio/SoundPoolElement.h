#pragma once
// The component on each pooled emitter: its busy flag and the routine that makes it follow a moving object.

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/audio/AudioSource.h"

namespace peck {

class SceneObject;
class SoundPooler;

/// Lives on every emitter the `SoundPooler` makes. An emitter is free when its source is not playing and
/// `busy` is clear; `busy` is set when the emitter is handed a sound and cleared one frame later.
class SoundPoolElement : public Component {
 public:
  /// The running follow routine.
  Routine loop;
  /// What the emitter follows.
  Ref<SceneObject> target;
  /// Handed a sound this frame: cannot be handed another until the next frame.
  bool busy = false;
  /// The follow routine is running.
  bool running = false;
  /// The emitter's own source, fetched on creation.
  Ref<AudioSource> thisSource;

  /// Makes the emitter follow `element` while its sound plays; a running follow ends first.
  void Attach(SceneObject* element);
  /// Ends a running follow: clears `target` and `running`.
  void Detatch();
  /// Sets `busy` and starts the routine that clears it one frame later.
  void SetBusy();

  /// How many sounds this emitter has been handed so far; tells one play on it from a later one.
  unsigned HandOuts() const { return handOuts_; }

  void OnCreate() override;

 private:
  friend class SoundPooler;

  Task BusyRoutine();
  Task FollowRoutine();

  Routine busyLoop_;
  unsigned handOuts_ = 0;
};

}  // namespace peck
