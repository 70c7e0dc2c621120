#include "audio/SoundPooler.h"

#include <algorithm>
#include <array>
#include <string>

#include "audio/SoundManager.h"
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
  // Sets made before the emitters (earlier in the same scene) asked for spares that could not be counted
  // against the types' emitters yet.
  MakeSpares();
}

bool SoundPooler::MakeEmitter(PooledAudio& out) {
  SceneObject* prefab = sourcePrefab.Get();
  if (!prefab) {
    Debug::LogError("SOUND: SoundPooler has no sourcePrefab to make emitters from");
    return false;
  }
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
  out = PooledAudio{source, element};
  return true;
}

bool SoundPooler::AddEmitter(int i) {
  PooledAudio made;
  // A spare whose object has gone (destroyed by a scene that did not keep it) is dropped.
  while (!spares_.empty() && !(spares_.back().audio && spares_.back().spe)) spares_.pop_back();
  if (!spares_.empty()) {
    made = spares_.back();
    spares_.pop_back();
    made.audio->sceneObject().SetActive(true);
  } else if (!MakeEmitter(made)) {
    return false;
  }
  AudioEmitter& type = emitters[static_cast<std::size_t>(i)];
  AudioSource* source = made.audio.Get();
  source->outputAudioMixerGroup = type.group;
  source->priority = type.priority;
  type.sources.push_back(made);
  return true;
}

void SoundPooler::PrepareFor(SoundManager& set) {
  if (duplicate_ || set.preparedForPooler_) return;
  PreparedSet record{Ref<SoundManager>(&set), std::vector<int>(emitters.size(), 0)};
  bool any = false;
  for (const AudioElement& element : set.audios)
    if (element.usePooler && element.poolerId >= 0 && element.poolerId < static_cast<int>(emitters.size())) {
      ++record.perType[static_cast<std::size_t>(element.poolerId)];
      any = true;
    }
  if (!any) return;  // a set filled in later (made by code) is counted when asked again
  set.preparedForPooler_ = true;
  // Sets of scenes gone since no longer count.
  std::erase_if(prepared_, [](const PreparedSet& p) { return !p.set; });
  prepared_.push_back(std::move(record));
  MakeSpares();
}

void SoundPooler::MakeSpares() {
  std::size_t wanted = 0;
  for (std::size_t i = 0; i < emitters.size(); ++i) {
    std::size_t need = 0;
    for (const PreparedSet& p : prepared_)
      if (p.set && i < p.perType.size()) need += static_cast<std::size_t>(p.perType[i]);
    AudioEmitter& type = emitters[i];
    if (need > type.sources.size()) {
      wanted += need - type.sources.size();
      // Taking a spare appends to the type's list: room for it now, not in play.
      type.sources.reserve(need);
    }
  }
  spares_.reserve(wanted);
  PooledAudio made;
  // Spares wait switched off, out of the audio service's frame, until a type takes one.
  while (spares_.size() < wanted && MakeEmitter(made)) {
    made.audio->sceneObject().SetActive(false);
    spares_.push_back(made);
  }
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
      // Written without a heap string: growing is meant to cost nothing beyond the emitter.
      constexpr std::string_view kAdded = "SOUND: Added emitter ";
      std::array<char, 128> line{};
      const std::string_view group = type.group ? std::string_view(type.group->name) : std::string_view();
      const std::size_t n = std::min(group.size(), line.size() - kAdded.size());
      std::copy(kAdded.begin(), kAdded.end(), line.begin());
      std::copy_n(group.begin(), n, line.begin() + static_cast<std::ptrdiff_t>(kAdded.size()));
      Debug::Log(std::string_view(line.data(), kAdded.size() + n));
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
