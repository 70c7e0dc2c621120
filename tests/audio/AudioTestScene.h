#pragma once
// A small scene for the sound tests: a player hub with the listener at the origin, an emitter template and a pooler with one
// emitter type, and a log capture.

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "audio/SoundPoolElement.h"
#include "audio/SoundPooler.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "player/PlayerManager.h"

namespace peck::test {

struct LoggedLine {
  LogLevel level;
  std::string text;
  friend bool operator==(const LoggedLine&, const LoggedLine&) = default;
};

class AudioTestScene {
 public:
  static constexpr float kDt = 1.0f / 72.0f;

  explicit AudioTestScene(int emitterCount = 3, float maxDistanceMultiplicator = 2) {
    Debug::SetCapture([this](long, LogLevel level, std::string_view text) {
      logged.push_back({level, std::string(text)});
    });
    clip.name = "peck";
    clip.length = 1.0f;
    otherClip.name = "coo";
    otherClip.length = 1.0f;
    group.name = "Sfx";

    player = SceneObject::Create("player");
    player->AddComponent<PlayerManager>();
    player->AddComponent<AudioListener>();  // the ears pooled sounds are culled by

    emitterTemplate = SceneObject::Create("Emitter");
    emitterTemplate->AddComponent<AudioSource>();
    emitterTemplate->AddComponent<SoundPoolElement>();
    world.MarkTemplate(*emitterTemplate);

    SceneObject* poolerObject = SceneObject::Create("SoundPooler");
    pooler = poolerObject->AddComponent<SoundPooler>();
    pooler->sourcePrefab = emitterTemplate;
    pooler->maxDistanceMultiplicator = maxDistanceMultiplicator;
    AudioEmitter type;
    type.name = "effects";
    type.group = &group;
    type.count = emitterCount;
    type.priority = 64;
    pooler->emitters.push_back(type);

    world.Frame(kDt);  // the pooler's first frame makes the emitters
  }
  ~AudioTestScene() { Debug::SetCapture({}); }

  /// The emitters of type 0, in creation order.
  AudioSource* Emitter(std::size_t i) const { return pooler->emitters[0].sources.at(i).audio.Get(); }
  std::size_t EmitterCount() const { return pooler->emitters[0].sources.size(); }

  /// A sound set with one pooled sound that plays at `where`.
  SoundManager* PooledSet(SceneObject* where, float size = 5, bool follow = false) {
    SceneObject* owner = SceneObject::Create("owner");
    auto* set = owner->AddComponent<SoundManager>();
    AudioElement e;
    e.name = "pooled";
    e.usePooler = true;
    e.poolerId = 0;
    e.size = size;
    e.follow = follow;
    e.position = where;
    e.clips = {&clip};
    set->audios.push_back(e);
    return set;
  }

  SceneObject* At(Vector3 p) {
    SceneObject* o = SceneObject::Create("spot");
    o->transform().SetPosition(p);
    return o;
  }

  bool Logged(LogLevel level, const std::string& text) const {
    for (const auto& l : logged)
      if (l.level == level && l.text == text) return true;
    return false;
  }

  World world;
  AudioClip clip;
  AudioClip otherClip;
  AudioMixerGroup group;
  SceneObject* player = nullptr;
  SceneObject* emitterTemplate = nullptr;
  SoundPooler* pooler = nullptr;
  std::vector<LoggedLine> logged;
};

}  // namespace peck::test
