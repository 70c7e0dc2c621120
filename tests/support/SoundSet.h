#pragma once
// A sound set for tests: a "Sounds" child holding one silent source that every numbered sound plays through.

#include <string_view>

#include "audio/SoundManager.h"
#include "platform/SceneObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace peck::test {

/// A set of `count` sounds under `parent`, each playing `clip` through the same source (not playing on awake).
inline SoundManager* MakeSoundSet(SceneObject* parent, int count, const AudioClip* clip) {
  SceneObject* sounds = SceneObject::Create("Sounds", parent);
  AudioSource* source = sounds->AddComponent<AudioSource>();
  source->playOnAwake = false;
  SoundManager* set = sounds->AddComponent<SoundManager>();
  set->audios.resize(static_cast<std::size_t>(count));
  for (AudioElement& e : set->audios) {
    e.sources = {source};
    e.clips = {clip};
  }
  return set;
}

}  // namespace peck::test
