#include "audio/SoundPooler.h"

#include <string>

#include "audio/SoundPoolElement.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/audio/AudioService.h"

namespace peck {

SoundPooler* SoundPooler::Instance() { return InstanceOf<SoundPooler>(); }

void SoundPooler::OnCreate() {
  SoundPooler* live = Instance();
  if (live && live != this) {
    duplicate_ = true;
    SceneObject::Destroy(&sceneObject());
    return;
  }
  SetInstanceOf(this);
  sceneObject().MarkPersistent();
}

void SoundPooler::OnFirstFrame() {
  if (duplicate_) return;
  for (int i = 0; i < static_cast<int>(emitters.size()); ++i)
    for (int n = 0; n < emitters[static_cast<std::size_t>(i)].count; ++n) AddEmitter(i);
}

bool SoundPooler::AddEmitter(int i) {
  SceneObject* prefab = sourcePrefab.Get();
  if (!prefab) {
    Debug::LogError("SOUND: SoundPooler has no sourcePrefab to make emitters from");
    return false;
  }
  AudioEmitter& type = emitters[static_cast<std::size_t>(i)];
  SceneObject* copy = SceneObject::Instantiate(*prefab);
  // Emitters live as long as the pooler, across scene loads.
  copy->MarkPersistent();
  AudioSource* source = copy->GetComponent<AudioSource>();
  SoundPoolElement* element = copy->GetComponent<SoundPoolElement>();
  if (!source || !element) {
    Debug::LogError("SOUND: sourcePrefab needs an AudioSource and a SoundPoolElement");
    SceneObject::Destroy(copy);
    return false;
  }
  source->outputAudioMixerGroup = type.group;
  source->priority = type.priority;
  type.sources.push_back(PooledAudio{source, element});
  return true;
}

AudioSource* SoundPooler::PlaySound(int index, SceneObject* position, const AudioClip* clip, bool loop,
                                    float volume, float pitch, float size, bool copy) {
  targetSource.Reset();
  spe.Reset();
  success = false;
  if (!position) {
    Debug::LogError("SOUND: pooled sound has no position");
    return nullptr;
  }
  const Vector3 where = position->transform().Position();

  // Far sounds are culled first, before the type is even looked at, by their distance from the ears of the
  // scene (the player's listener). Without a listener there is nothing to measure from.
  const AudioService* audio = sceneObject().world().FindService<AudioService>();
  if (const AudioListenerPose ears = audio ? audio->ListenerPose() : AudioListenerPose{}; ears.present) {
    if (Vector3::Distance(ears.position, where) > maxDistanceMultiplicator * size) {
      Debug::LogWarning("SOUND TOO FAR");
      return nullptr;
    }
  }
  if (index < 0 || index >= static_cast<int>(emitters.size())) {
    Debug::LogError("SOUND: no emitter type " + std::to_string(index));
    return nullptr;
  }

  AudioEmitter& type = emitters[static_cast<std::size_t>(index)];
  for (const PooledAudio& pooled : type.sources) {
    AudioSource* source = pooled.audio.Get();
    SoundPoolElement* element = pooled.spe.Get();
    if (source && element && !source->IsPlaying() && !element->busy) {
      targetSource = pooled.audio;
      spe = pooled.spe;
    }
  }

  if (!spe) {
    if (AddEmitter(index)) {
      ++type.count;
      const AudioMixerGroup* group = type.group;
      Debug::Log("SOUND: Added emitter " + (group ? group->name : std::string()));
      targetSource = type.sources.back().audio;
      spe = type.sources.back().spe;
    }
  }

  AudioSource* source = targetSource.Get();
  SoundPoolElement* element = spe.Get();
  if (source && element && !element->busy) {
    element->transform().SetPosition(where);
    source->clip = clip;
    source->loop = loop;
    source->volume = volume;
    source->pitch = pitch;
    source->minDistance = size;
    source->Play();
    ++element->handOuts_;
    element->SetBusy();
    if (copy) {
      element->Attach(position);
    } else {
      element->Detatch();
    }
    success = true;
    return source;
  }
  Debug::LogWarning("SOUND failed to play");
  return nullptr;
}

void SoundPooler::StopAll() {
  for (AudioEmitter& type : emitters) {
    for (PooledAudio& pooled : type.sources) {
      if (AudioSource* source = pooled.audio.Get()) {
        source->loop = false;
        source->Stop();
        source->clip = nullptr;
        source->volume = 0;
      }
      if (SoundPoolElement* element = pooled.spe.Get()) element->Detatch();
    }
  }
}

PECK_COMPONENT(SoundPooler) {
  type.Field("sourcePrefab", &SoundPooler::sourcePrefab)
      .Field("maxDistanceMultiplicator", &SoundPooler::maxDistanceMultiplicator)
      .Field("emitters", &SoundPooler::emitters)
      .Operation("StopAll", &SoundPooler::StopAll);
}

}  // namespace peck
